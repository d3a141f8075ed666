#include "platform/qt/wayland/WaylandScreenCopy.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/TPersistent.h"
#include "platform/qt/wayland/ShmPixelFormats.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace qtdesktop::wayland {

namespace {

// The newest versions whose requests and events this code knows.
constexpr std::uint32_t kScreenCopyVersion = 3;
// A compositor copies the next frame it draws; it draws one at once when asked.
constexpr auto kFrameTimeout = std::chrono::seconds(5);

}  // namespace

struct WaylandScreenCopy::Globals {
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screenCopy = nullptr;
};

// Shared memory and the compositor's buffer over it, which is made for one pixel format and
// made anew when a frame asks for another.
struct WaylandScreenCopy::Buffer {
    // The connection the buffer was made on outlives it, also where it is lent out.
    std::shared_ptr<WaylandOutputs> connection;
    int fd = -1;
    core::Size size;
    std::int32_t stride = 0;
    std::size_t bytes = 0;
    void* memory = MAP_FAILED;
    std::uint32_t format = 0;
    wl_buffer* buffer = nullptr;
    ~Buffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, bytes);
        if (fd >= 0) close(fd);
    }
    // The compositor's buffer for frames in `wanted`; false when it cannot be made.
    bool ShowAs(wl_shm* shm, std::uint32_t wanted) {
        if (buffer != nullptr && format == wanted) return true;
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, wanted);
        // The buffer keeps the memory; the pool is not needed any more.
        wl_shm_pool_destroy(pool);
        format = wanted;
        return buffer != nullptr;
    }
    // Top-down, as the compositor writes it unless it flags the frame as inverted.
    core::ImageView Pixels() const {
        return core::ImageView(static_cast<std::uint32_t*>(memory), size.width, size.height, core::RowOrder::TopDown);
    }
    bool IsAllOf(core::ImageView view) const {
        return view.Width() == size.width && view.Height() == size.height &&
               view.Row(0) == static_cast<std::uint32_t*>(memory) && view.RowStride() == size.width;
    }
};

namespace {

class LentBuffer final : public platform::CaptureMemory {
public:
    explicit LentBuffer(std::shared_ptr<WaylandScreenCopy::Buffer> buffer) : buffer_(std::move(buffer)) {}
    core::ImageView Pixels() const override { return buffer_->Pixels(); }

private:
    std::shared_ptr<WaylandScreenCopy::Buffer> buffer_;
};

// The rows of a picture the compositor wrote bottom row first, turned the right way in place.
void TurnRowsOver(core::ImageView picture) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.Width()));
    const std::size_t bytes = row.size() * sizeof(std::uint32_t);
    for (std::int32_t top = 0, bottom = picture.Height() - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), picture.Row(top), bytes);
        std::memcpy(picture.Row(top), picture.Row(bottom), bytes);
        std::memcpy(picture.Row(bottom), row.data(), bytes);
    }
}

}  // namespace

// What the compositor tells about one capture.
struct WaylandScreenCopy::Frame {
    bool shmOffered = false;
    std::uint32_t format = 0;
    core::Size size;
    std::int32_t stride = 0;
    bool described = false;  // every buffer kind has been offered
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
};

namespace {

void FrameBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                 std::uint32_t stride) {
    auto* frame = static_cast<WaylandScreenCopy::Frame*>(data);
    frame->shmOffered = true;
    frame->format = format;
    frame->size = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    frame->stride = static_cast<std::int32_t>(stride);
}
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<WaylandScreenCopy::Frame*>(data)->yInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
void FrameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<WaylandScreenCopy::Frame*>(data)->ready = true;
}
void FrameFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<WaylandScreenCopy::Frame*>(data)->failed = true; }
void FrameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void FrameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void FrameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<WaylandScreenCopy::Frame*>(data)->described = true;
}
const zwlr_screencopy_frame_v1_listener kFrameListener{FrameBuffer, FrameFlags,  FrameReady,     FrameFailed,
                                                       FrameDamage, FrameDmabuf, FrameBufferDone};

}  // namespace

std::unique_ptr<WaylandScreenCopy> WaylandScreenCopy::Connect(std::shared_ptr<WaylandOutputs> outputs, std::string& whyNot) {
    if (!outputs) {
        whyNot = "no Wayland display could be reached";
        return nullptr;
    }
    std::unique_ptr<WaylandScreenCopy> copy(new WaylandScreenCopy(std::move(outputs)));
    if (!copy->Bind(whyNot)) return nullptr;
    return copy;
}

WaylandScreenCopy::WaylandScreenCopy(std::shared_ptr<WaylandOutputs> outputs)
    : outputs_(std::move(outputs)), display_(outputs_->Display()), globals_(std::make_unique<Globals>()) {}

WaylandScreenCopy::~WaylandScreenCopy() {
    buffer_.reset();
    if (globals_->screenCopy != nullptr) zwlr_screencopy_manager_v1_destroy(globals_->screenCopy);
    if (globals_->shm != nullptr) wl_shm_destroy(globals_->shm);
}

bool WaylandScreenCopy::Bind(std::string& whyNot) {
    globals_->screenCopy =
        static_cast<zwlr_screencopy_manager_v1*>(outputs_->Bind(zwlr_screencopy_manager_v1_interface, kScreenCopyVersion));
    if (globals_->screenCopy == nullptr) {
        whyNot = "the compositor offers no screen copy (wlr-screencopy-unstable-v1)";
        return false;
    }
    globals_->shm = static_cast<wl_shm*>(outputs_->Bind(wl_shm_interface, 1));
    if (globals_->shm == nullptr) {
        whyNot = "the compositor offers no shared memory (wl_shm)";
        return false;
    }
    return true;
}

template <typename Predicate>
bool WaylandScreenCopy::DispatchUntil(Predicate done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (wl_display_dispatch_pending(display_) < 0) return false;
        if (done()) break;
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) return false;
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display_);
            return false;
        }
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            continue;
        }
        if (wl_display_read_events(display_) < 0) return false;
    }
    return true;
}

std::shared_ptr<WaylandScreenCopy::Buffer> WaylandScreenCopy::MakeMemory(core::Size size, std::int32_t stride) {
    auto buffer = std::make_shared<Buffer>();
    buffer->connection = outputs_;
    buffer->size = size;
    buffer->stride = stride;
    buffer->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
    buffer->fd = memfd_create("pixelmoth-screen", MFD_CLOEXEC);
    if (buffer->fd < 0 || ftruncate(buffer->fd, static_cast<off_t>(buffer->bytes)) != 0) return nullptr;
    buffer->memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->fd, 0);
    if (buffer->memory == MAP_FAILED) return nullptr;
    return buffer;
}

bool WaylandScreenCopy::PrepareBuffer(std::uint32_t format, core::Size size, std::int32_t stride) {
    if (!buffer_ || buffer_->size != size || buffer_->stride != stride) {
        buffer_.reset();
        buffer_ = MakeMemory(size, stride);
        if (!buffer_) return false;
    }
    return buffer_->ShowAs(globals_->shm, format);
}

void WaylandScreenCopy::Capture(core::ImageView destination) {
    // Outputs announced or withdrawn since the last capture are taken into account.
    if (!outputs_->Refresh()) throw Exception("The connection to the Wayland compositor broke.");
    const WaylandOutputs::Output* primary = outputs_->Primary();
    if (primary == nullptr) throw Exception("The Wayland compositor reports no display to capture.");

    Frame frame;
    zwlr_screencopy_frame_v1* handle = zwlr_screencopy_manager_v1_capture_output(globals_->screenCopy, 0, primary->output);
    zwlr_screencopy_frame_v1_add_listener(handle, &kFrameListener, &frame);
    struct FrameGuard {
        zwlr_screencopy_frame_v1* handle;
        ~FrameGuard() { zwlr_screencopy_frame_v1_destroy(handle); }
    } guard{handle};
    // Before version 3 the one buffer offer is all there is.
    const bool listsKinds = zwlr_screencopy_frame_v1_get_version(handle) >= 3;
    if (!DispatchUntil([&] { return frame.failed || (listsKinds ? frame.described : frame.shmOffered); }, kFrameTimeout))
        throw Exception("The Wayland compositor did not describe the screen's picture in time.");
    if (frame.failed || !frame.shmOffered) throw Exception("The Wayland compositor refused to copy the screen.");
    const std::optional<PixelLayout> layout = ShmFormatLayout(frame.format);
    if (!layout || !layout->IsSupported())
        throw Exception("The Wayland compositor offers the screen in a pixel format Pixelmoth cannot read.");
    if (frame.size.width <= 0 || frame.size.height <= 0 || frame.stride < frame.size.width * layout->BytesPerPixel())
        throw Exception("There is no shared memory for a copy of the screen.");
    // The lent buffer is written only when it is the destination, and directly only where the
    // picture as the compositor writes it needs no decoding and no turning (row order is turned in
    // place); it holds its bitmap's pixels.
    const std::shared_ptr<Buffer> lent = Lent();
    const bool intoLent = lent && layout->IsPixelWord() && primary->transform == OutputTransform::Normal &&
                          frame.size == lent->size && frame.stride == lent->stride && lent->IsAllOf(destination);
    if (intoLent)
        buffer_ = lent;
    else if (lent && buffer_ == lent)
        buffer_.reset();
    if (!PrepareBuffer(frame.format, frame.size, frame.stride))
        throw Exception("There is no shared memory for a copy of the screen.");

    zwlr_screencopy_frame_v1_copy(handle, buffer_->buffer);
    if (!DispatchUntil([&] { return frame.ready || frame.failed; }, kFrameTimeout) || !frame.ready)
        throw Exception("The Wayland compositor did not copy the screen.");

    if (intoLent) {
        if (frame.yInverted) TurnRowsOver(destination);
        return;
    }
    CopyBuffer(static_cast<const std::uint8_t*>(buffer_->memory), frame.stride, frame.size, frame.yInverted, *layout,
               primary->transform, destination);
}

std::unique_ptr<platform::CaptureMemory> WaylandScreenCopy::LendBuffer(core::Size screen) {
    if (Lent() || screen.width <= 0 || screen.height <= 0) return nullptr;
    // The kept buffer where it has that size already (its pixels are the bitmap's to write).
    std::shared_ptr<Buffer> buffer =
        buffer_ && buffer_->size == screen && buffer_->stride == screen.width * static_cast<std::int32_t>(sizeof(std::uint32_t))
            ? buffer_
            : MakeMemory(screen, screen.width * static_cast<std::int32_t>(sizeof(std::uint32_t)));
    if (!buffer) return nullptr;
    buffer_ = buffer;
    // The bitmap's own reference, apart from ours: the lending ends when the bitmap lets go.
    std::shared_ptr<Buffer> loan(std::make_shared<std::shared_ptr<Buffer>>(buffer), buffer.get());
    loan_ = loan;
    lent_ = std::move(buffer);
    return std::make_unique<LentBuffer>(std::move(loan));
}

std::shared_ptr<WaylandScreenCopy::Buffer> WaylandScreenCopy::Lent() {
    if (loan_.expired()) lent_.reset();
    return lent_;
}

}  // namespace qtdesktop::wayland
