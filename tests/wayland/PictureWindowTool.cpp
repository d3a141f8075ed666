// A known picture on a desktop that draws no background of its own (KWin without Plasma's
// shell): a full-screen window showing a PNG pixel for pixel in device pixels, at any output
// scale. The picture is the one the file CURRENT names; a new name there shows the new picture
// in the same window, which keeps its place under the others.
// Usage: pixelmoth_picture_window CURRENT

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QString current) : current_(std::move(current)) {
        setWindowTitle(QStringLiteral("Picture"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        Reload();
        connect(&poll_, &QTimer::timeout, this, [this] { Reload(); });
        poll_.start(30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QImage shown = picture_;
        shown.setDevicePixelRatio(devicePixelRatioF());
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QPointF(0, 0), shown);
    }

private:
    void Reload() {
        QFile file(current_);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QString name = QString::fromLocal8Bit(file.readAll().trimmed());
        if (name.isEmpty() || name == shownName_) return;
        const QImage picture(name);
        if (picture.isNull()) return;
        shownName_ = name;
        picture_ = picture.convertToFormat(QImage::Format_RGB32);
        update();
    }

    QString current_;
    QString shownName_;
    QImage picture_;
    QTimer poll_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    PictureWindow window(QString::fromLocal8Bit(argv[1]));
    window.showFullScreen();
    return application.exec();
}
