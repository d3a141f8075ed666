// The reference for start-up and memory figures: an empty Qt 6 window of a given client size,
// started with the same toolkit settings the picker uses (device pixels, xcb). Usage:
//   pixelmoth_empty_window WIDTH HEIGHT

#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QWidget window;
    window.setWindowTitle("empty");
    window.setFixedSize(width, height);
    window.move(202, 152);
    window.show();
    return application.exec();
}
