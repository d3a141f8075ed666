#include "platform/qt/portal/KWinScreenShot.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QVariantMap>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/common/PrimaryScreen.h"

namespace qtdesktop::wayland {

namespace {

const QString kService = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kObject = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

// KWin answers once the next frame is drawn, then writes the pixels; both come quickly.
constexpr std::chrono::seconds kPatience{10};

class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0)
            throw KWinScreenShot::Unavailable(std::string("no pipe for its pixels (") + std::strerror(errno) + ")");
    }
    ~Pipe() {
        CloseWriteEnd();
        ::close(ends_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return ends_[0]; }
    int WriteEnd() const { return ends_[1]; }
    // Once KWin holds its own copy: the end of its writing is then the end of the pipe.
    void CloseWriteEnd() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2] = {-1, -1};
};

// Reads `size` bytes, or fewer where KWin stops writing.
std::vector<uchar> ReadPixels(int fd, std::size_t size) {
    std::vector<uchar> bytes(size);
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (done < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw KWinScreenShot::Unavailable("its pixels did not arrive in time");
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw KWinScreenShot::Unavailable(std::string("reading its pixels failed (") + std::strerror(errno) + ")");
        if (ready == 0) continue;
        const ssize_t got = ::read(fd, bytes.data() + done, size - done);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) throw KWinScreenShot::Unavailable(std::string("reading its pixels failed (") + std::strerror(errno) + ")");
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

QDBusMessage Request(Desktop desktop) {
    // Device pixels, and no pointer: the picker's own arrow must not end up in the snapshot.
    const QVariantMap options{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}};
    if (desktop == Desktop::XWayland) {
        // The X screen lies on the layout at its own coordinates, which are the layout's logical
        // ones; XWayland's output is not one of KWin's, so the area is asked for by place.
        const QRect area = QGuiApplication::primaryScreen()->geometry();
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kInterface, QStringLiteral("CaptureArea"));
        call << area.x() << area.y() << static_cast<uint>(area.width()) << static_cast<uint>(area.height()) << options;
        return call;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kInterface, QStringLiteral("CaptureScreen"));
    call << PrimaryScreen(desktop)->name() << options;
    return call;
}

}  // namespace

QImage KWinScreenShot::Capture(Desktop desktop) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw Unavailable("there is no session bus to reach it on");
    if (PrimaryScreen(desktop) == nullptr) throw Unavailable("there is no screen");

    Pipe pipe;
    QDBusMessage call = Request(desktop);
    call << QVariant::fromValue(QDBusUnixFileDescriptor(pipe.WriteEnd()));
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(std::chrono::milliseconds(kPatience).count()));
    pipe.CloseWriteEnd();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw Unavailable(reply.errorName().toStdString() + " (" + reply.errorMessage().toStdString() + ")");

    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().front());
    const QString type = results.value(QStringLiteral("type")).toString();
    const uint width = results.value(QStringLiteral("width")).toUInt();
    const uint height = results.value(QStringLiteral("height")).toUInt();
    const uint stride = results.value(QStringLiteral("stride")).toUInt();
    const uint format = results.value(QStringLiteral("format")).toUInt();
    if (type != QLatin1String("raw") || width == 0 || height == 0 || format == QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        throw Unavailable("it described its picture in a way not understood (type \"" + type.toStdString() +
                          "\", format " + std::to_string(format) + ")");
    const QImage::Format layout = static_cast<QImage::Format>(format);
    if (stride < (width * static_cast<uint>(QImage(1, 1, layout).depth()) + 7) / 8)
        throw Unavailable("its rows are shorter than its picture is wide");

    const std::size_t size = static_cast<std::size_t>(stride) * height;
    std::vector<uchar> bytes = ReadPixels(pipe.ReadEnd(), size);
    if (bytes.size() != size)
        throw Unavailable("it wrote " + std::to_string(bytes.size()) + " of " + std::to_string(size) + " bytes");
    const QImage raw(bytes.data(), static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(stride), layout);
    // A deep copy either way: the bytes go when this returns, and a conversion to the format the
    // image already has would share them.
    return layout == QImage::Format_RGB32 ? raw.copy() : raw.convertToFormat(QImage::Format_RGB32);
}

}  // namespace qtdesktop::wayland
