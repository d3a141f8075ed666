#include "platform/qt/portal/KWinScreenShot.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/common/DesktopPicture.h"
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

using Deadline = std::chrono::steady_clock::time_point;

// Fills `parts` in order from the pipe, many of them a call, or fewer where KWin stops writing;
// how many bytes it read.
std::size_t ReadInto(int fd, std::vector<iovec> parts, Deadline deadline) {
    std::size_t done = 0;
    std::size_t next = 0;  // the first part not yet filled
    while (next < parts.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw KWinScreenShot::Unavailable("its pixels did not arrive in time");
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw KWinScreenShot::Unavailable(std::string("reading its pixels failed (") + std::strerror(errno) + ")");
        if (ready == 0) continue;
        const int count = static_cast<int>(std::min<std::size_t>(parts.size() - next, IOV_MAX));
        const ssize_t got = ::readv(fd, parts.data() + next, count);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) throw KWinScreenShot::Unavailable(std::string("reading its pixels failed (") + std::strerror(errno) + ")");
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        for (auto rest = static_cast<std::size_t>(got); rest > 0;) {
            iovec& part = parts[next];
            const std::size_t taken = std::min(rest, part.iov_len);
            part.iov_base = static_cast<uchar*>(part.iov_base) + taken;
            part.iov_len -= taken;
            rest -= taken;
            if (part.iov_len == 0) ++next;
        }
        while (next < parts.size() && parts[next].iov_len == 0) ++next;
    }
    return done;
}

void RequireAll(std::size_t got, std::size_t size) {
    if (got != size) throw KWinScreenShot::Unavailable("it wrote " + std::to_string(got) + " of " + std::to_string(size) + " bytes");
}

// The picture as KWin describes it in its answer.
struct RawPicture {
    uint width = 0, height = 0, stride = 0;
    QImage::Format layout = QImage::Format_Invalid;
};

// Whether `picture`'s rows can be read from the pipe straight into `destination`: the primary
// output pixel for pixel at `destination`'s size, in a layout whose words are the pixel word's
// with a fourth byte that is ignored or alpha.
bool FitsStraightIn(const RawPicture& picture, core::ImageView destination, Desktop desktop) {
    const core::Size size{static_cast<std::int32_t>(picture.width), static_cast<std::int32_t>(picture.height)};
    core::Size screen = PrimaryScreenRect(desktop).GetSize();
    if (screen.width <= 0 || screen.height <= 0) screen = size;
    return (picture.layout == QImage::Format_RGB32 || picture.layout == QImage::Format_ARGB32 ||
            picture.layout == QImage::Format_ARGB32_Premultiplied) &&
           destination.GetSize() == size && screen == size;
}

// Rows read in as they came, made what the toolkit's conversion to 32-bit RGB gives: the same
// words where every pixel is opaque, as a screen's are; translucent ones blended as it blends them.
void ConvertInPlace(const RawPicture& picture, core::ImageView destination) {
    if (picture.layout != QImage::Format_ARGB32) return;
    for (std::int32_t y = 0; y < destination.Height(); ++y) {
        std::uint32_t* row = destination.Row(y);
        if (std::all_of(row, row + destination.Width(), [](std::uint32_t word) { return (word >> 24) == 0xFF; })) continue;
        const QImage converted =
            QImage(reinterpret_cast<const uchar*>(row), destination.Width(), 1, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
        std::memcpy(row, converted.constBits(), static_cast<std::size_t>(destination.Width()) * sizeof(std::uint32_t));
    }
}

// Each row straight into its row of `destination`, many rows a call (one read a row made KWin's
// writing and ours contend for the pipe); the bytes past a row's pixels land in a scratch row.
void ReadRowsInto(int fd, const RawPicture& picture, core::ImageView destination, Deadline deadline) {
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
    std::vector<uchar> padding(picture.stride - pixels);
    std::vector<iovec> parts;
    parts.reserve(static_cast<std::size_t>(destination.Height()) * 2);
    for (std::int32_t y = 0; y < destination.Height(); ++y) {
        parts.push_back({destination.Row(y), pixels});
        if (!padding.empty()) parts.push_back({padding.data(), padding.size()});
    }
    const std::size_t size = static_cast<std::size_t>(picture.stride) * picture.height;
    RequireAll(ReadInto(fd, std::move(parts), deadline), size);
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

void KWinScreenShot::Capture(Desktop desktop, core::ImageView destination) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw Unavailable("there is no session bus to reach it on");
    if (PrimaryScreen(desktop) == nullptr) throw Unavailable("there is no screen");

    Pipe pipe;
    // Room for more of the picture at a time than the usual 64 KiB, so that KWin's writing and
    // our reading take turns less often; a pipe that keeps its size works the same.
    ::fcntl(pipe.ReadEnd(), F_SETPIPE_SZ, 1 << 20);
    QDBusMessage call = Request(desktop);
    call << QVariant::fromValue(QDBusUnixFileDescriptor(pipe.WriteEnd()));
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(std::chrono::milliseconds(kPatience).count()));
    pipe.CloseWriteEnd();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw Unavailable(reply.errorName().toStdString() + " (" + reply.errorMessage().toStdString() + ")");

    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().front());
    const QString type = results.value(QStringLiteral("type")).toString();
    RawPicture picture;
    picture.width = results.value(QStringLiteral("width")).toUInt();
    picture.height = results.value(QStringLiteral("height")).toUInt();
    picture.stride = results.value(QStringLiteral("stride")).toUInt();
    const uint format = results.value(QStringLiteral("format")).toUInt();
    if (type != QLatin1String("raw") || picture.width == 0 || picture.height == 0 || format == QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        throw Unavailable("it described its picture in a way not understood (type \"" + type.toStdString() +
                          "\", format " + std::to_string(format) + ")");
    picture.layout = static_cast<QImage::Format>(format);
    if (picture.stride < (picture.width * static_cast<uint>(QImage(1, 1, picture.layout).depth()) + 7) / 8)
        throw Unavailable("its rows are shorter than its picture is wide");

    const Deadline deadline = std::chrono::steady_clock::now() + kPatience;
    // Straight into the snapshot where it fits: no picture-sized buffer, whose fresh memory alone
    // costs a page fault every 4 KiB, and no copy.
    if (FitsStraightIn(picture, destination, desktop)) {
        ReadRowsInto(pipe.ReadEnd(), picture, destination, deadline);
        ConvertInPlace(picture, destination);
        return;
    }
    const std::size_t size = static_cast<std::size_t>(picture.stride) * picture.height;
    std::vector<uchar> bytes(size);
    RequireAll(ReadInto(pipe.ReadEnd(), {{bytes.data(), size}}, deadline), size);
    const QImage raw(bytes.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
                     static_cast<qsizetype>(picture.stride), picture.layout);
    const QImage converted = raw.convertToFormat(QImage::Format_RGB32);
    if (!CopyPrimaryOutput(converted, core::Rect::FromSize({converted.width(), converted.height()}), destination, desktop))
        throw Unavailable("its picture was empty");
}

}  // namespace qtdesktop::wayland
