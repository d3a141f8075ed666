// The true pixels of a headless KWin's output, without the pointer, as a binary PPM on standard
// output: KWin's own screenshot interface, which lets this tool in by the desktop entry that names
// it (the tests install one). Exits 1 with KWin's answer on standard error when refused.
// Usage: pixelmoth_kwin_screenshot

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return 1;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                       QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureActiveScreen"));
    // Native resolution asks for device pixels rather than logical ones. QDBusUnixFileDescriptor
    // duplicates the descriptor, so this process still has its own write end to close.
    call << QVariantMap{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    // The reply only describes the picture; the pixels themselves come through the pipe.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    close(ends[1]);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
        return 1;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().front());
    const int width = static_cast<int>(results.value(QStringLiteral("width")).toUInt());
    const int height = static_cast<int>(results.value(QStringLiteral("height")).toUInt());
    // Bytes from one row to the next, which may include padding, so the buffer is sized by it and
    // not by the width.
    const qsizetype stride = results.value(QStringLiteral("stride")).toUInt();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toUInt());
    std::vector<uchar> bytes(static_cast<std::size_t>(stride) * height);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A read may return only part of the picture: 1024x768 at a stride of 4096 is 3145728
        // bytes, far more than a pipe usually holds. `done` marks where the next part goes.
        const ssize_t got = read(ends[0], bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    // The loop also ends on end of file or an error, so a short count is refused here rather than
    // shown as a picture with blank rows.
    if (done != bytes.size()) {
        std::fprintf(stderr, "KWin wrote %zu of %zu bytes\n", done, bytes.size());
        return 1;
    }
    // The inner QImage uses `bytes` without copying, so the buffer must outlive it. RGB888 has the
    // byte order PPM wants.
    const QImage image = QImage(bytes.data(), width, height, stride, format).convertToFormat(QImage::Format_RGB888);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // Row by row, because QImage pads its lines to 4 bytes and PPM has no padding: a width of 1023
    // needs 3069 bytes of a 3072-byte line.
    for (int y = 0; y < height; ++y) ppm.append(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<std::size_t>(width) * 3);
    std::fwrite(ppm.data(), 1, ppm.size(), stdout);
    return 0;
}
