// Build tool: writes the 32 x 32 picture of the program's icon file as the PNG that desktop
// icon themes expect. Usage: pixelmoth_icon_png ICON_FILE PNG_FILE

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: pixelmoth_icon_png ICON_FILE PNG_FILE\n", stderr);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (image.width() == 32 && image.height() == 32) return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "%s holds no 32 x 32 picture that can be read\n", argv[1]);
    return 1;
}
