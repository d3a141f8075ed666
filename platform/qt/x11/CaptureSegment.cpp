#include "platform/qt/x11/CaptureSegment.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qt/x11/ServerSharedMemory.h"
#include "platform/qt/x11/X11Connection.h"

namespace qtdesktop {

namespace {

constexpr std::size_t kPage = 4096;
// The piece exchanged at a time: one huge page, so each exchange frees a whole one.
constexpr std::size_t kPiece = std::size_t{2} << 20;
// Rows the server reads per request while it faults its side in.
constexpr std::uint16_t kReadRows = 64;

std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

std::size_t BytesOf(core::Rect area) {
    return static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()) * sizeof(std::uint32_t);
}

// One XShmGetImage of `area` of `root` into `segment`; true when the server answered.
bool GetImage(xcb_connection_t* connection, xcb_window_t root, core::Rect area, xcb_shm_seg_t segment) {
    const xcb_shm_get_image_cookie_t cookie = xcb_shm_get_image(
        connection, root, static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top),
        static_cast<std::uint16_t>(area.Width()), static_cast<std::uint16_t>(area.Height()), ~0u,
        XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(connection, cookie, &error);
    const bool answered = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    return answered;
}

// Has the server read every row of the memory attached as `segment` (an image of `area`'s size)
// onto a scratch pixmap: its mapping gets faulted in and the memory is left as it was.
bool ServerReadsThrough(xcb_connection_t* connection, xcb_window_t root, std::uint8_t depth, core::Rect area,
                        xcb_shm_seg_t segment) {
    const auto width = static_cast<std::uint16_t>(area.Width());
    const auto height = static_cast<std::uint16_t>(area.Height());
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, pixmap, root, width, std::min(height, kReadRows));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    std::vector<xcb_void_cookie_t> reads;
    for (std::uint16_t y = 0; y < height; y = static_cast<std::uint16_t>(y + std::min<int>(kReadRows, height - y))) {
        const auto rows = static_cast<std::uint16_t>(std::min<int>(kReadRows, height - y));
        reads.push_back(xcb_shm_put_image_checked(connection, pixmap, gc, width, height, 0, y, width, rows, 0, 0, depth,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0));
    }
    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
    bool read = true;
    for (const xcb_void_cookie_t cookie : reads) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            read = false;
        }
    }
    return read && xcb_connection_has_error(connection) == 0;
}

// Faults in every page of our side now, on this thread.
void Touch(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
    auto* bytesOf = static_cast<volatile char*>(memory);
    for (std::size_t at = 0; at < bytes; at += kPage) bytesOf[at] = bytesOf[at];
}

}  // namespace

std::shared_ptr<CaptureSegment> CaptureSegment::Make(core::Rect area) {
    if (area.IsEmpty()) return nullptr;
    // Mapped one piece larger than needed, then trimmed to a start on a piece's boundary and a
    // length of whole small pages, so no huge page is half used and each exchange is of whole
    // huge pages.
    const std::size_t bytes = RoundUp(BytesOf(area), kPage);
    const std::size_t reserved = bytes + kPiece;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* begin = static_cast<char*>(mapped);
    auto* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(begin), kPiece));
    if (aligned > begin) munmap(begin, static_cast<std::size_t>(aligned - begin));
    char* end = begin + reserved;
    if (aligned + bytes < end) munmap(aligned + bytes, static_cast<std::size_t>(end - (aligned + bytes)));
    // Only advice: without huge pages the memory works the same, one fault per small page.
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return std::shared_ptr<CaptureSegment>(new CaptureSegment(aligned, bytes, area));
}

CaptureSegment::~CaptureSegment() {
    if (connection_ != nullptr) {
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }
    munmap(memory_, bytes_);
}

core::ImageView CaptureSegment::Pixels() const {
    return core::ImageView(static_cast<std::uint32_t*>(memory_), area_.Width(), area_.Height(), core::RowOrder::TopDown);
}

bool CaptureSegment::IsViewOfAll(core::ImageView destination) const {
    const core::ImageView all = Pixels();
    return destination.GetSize() == all.GetSize() && destination.RowStride() == all.RowStride() &&
           destination.Row(0) == all.Row(0);
}

void CaptureSegment::FaultIn() {
    // A piece at a time: each call holds the process's address space, which the toolkit's
    // loading of its libraries meanwhile waits for (measured with one call for all: the toolkit's
    // start took 15 to 47 ms instead of 12).
    for (std::size_t end = bytes_; end > 0;) {
        const std::size_t begin = end > kPiece ? end - kPiece : 0;
#if defined(MADV_POPULATE_WRITE)
        madvise(static_cast<char*>(memory_) + begin, end - begin, MADV_POPULATE_WRITE);
#endif
        end = begin;
    }
}

bool CaptureSegment::Capture() { return Shared() && GetImage(connection_, root_, area_, segment_); }

bool CaptureSegment::Exchange(std::size_t offset, void* shared, std::size_t bytes) {
    void* piece = static_cast<char*>(memory_) + offset;
    std::memcpy(shared, piece, bytes);
    // The shared mapping, faulted in and holding the same pixels, takes the piece's place in one
    // step; the piece's own pages go with it.
    return mremap(shared, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, piece) == piece;
}

void CaptureSegment::BecomeShared(xcb_connection_t* connection, std::uint32_t root, std::uint32_t segment) {
    connection_ = connection;
    root_ = root;
    segment_ = segment;
}

EarlyCaptureSegment::EarlyCaptureSegment(core::Rect area) : area_(area) {
    thread_ = std::thread([this] {
        std::shared_ptr<CaptureSegment> segment = CaptureSegment::Make(area_);
        made_.set_value(segment);
        if (segment) segment->FaultIn();
    });
}

EarlyCaptureSegment::~EarlyCaptureSegment() {
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<CaptureSegment> EarlyCaptureSegment::Take(core::Rect area) {
    if (taken_) return nullptr;
    taken_ = true;
    std::shared_ptr<CaptureSegment> segment = made_.get_future().get();
    return area == area_ ? segment : nullptr;
}

CaptureSegmentWarmUp::CaptureSegmentWarmUp(const X11Connection& connection, std::weak_ptr<CaptureSegment> segment,
                                           std::function<void()> wake)
    : segment_(std::move(segment)), wake_(std::move(wake)) {
    if (const std::shared_ptr<CaptureSegment> held = segment_.lock()) {
        area_ = held->area_;
        address_ = static_cast<std::uint8_t*>(held->memory_);
        bytes_ = held->bytes_;
    }
    // Xlib's display name, read here: the thread must not touch our capture connection.
    std::string displayName = DisplayString(connection.Display());
    thread_ = std::thread([this, name = std::move(displayName)] { Run(name); });
}

CaptureSegmentWarmUp::~CaptureSegmentWarmUp() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    Clean();
}

void CaptureSegmentWarmUp::Run(std::string displayName) {
    // Below everything else of ours and of the desktop's: the program's window and the X server
    // come first on a busy machine. (On Linux a thread has a nice value of its own.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    int screenNumber = 0;
    connection_ = xcb_connect(displayName.c_str(), &screenNumber);
    std::uint8_t depth = 0;
    if (bytes_ != 0 && xcb_connection_has_error(connection_) == 0 && ServerSharedMemory::Offered(connection_)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem > 0) {
            root_ = screens.data->root;
            depth = screens.data->root_depth;
            file_ = memfd_create("pixelmoth-capture", MFD_CLOEXEC);
        }
        if (file_ >= 0 && ftruncate(file_, static_cast<off_t>(bytes_)) == 0)
            attached_ = ServerSharedMemory::AttachFile(connection_, file_);
    }
    warmed_ = attached_ != 0 && MovePieces() && ServerReadsThrough(connection_, root_, depth, area_, attached_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_();
}

bool CaptureSegmentWarmUp::MovePieces() {
    for (std::size_t offset = 0; offset < bytes_; offset += kPiece) {
        const std::size_t bytes = std::min(kPiece, bytes_ - offset);
        void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file_, static_cast<off_t>(offset));
        if (shared == MAP_FAILED) return false;
        Touch(shared, bytes);
        std::unique_lock<std::mutex> lock(mutex_);
        ready_ = shared;
        readyOffset_ = offset;
        readyBytes_ = bytes;
        lock.unlock();
        wake_();
        lock.lock();
        changed_.wait(lock, [this] { return ready_ == nullptr || stop_; });
        if (ready_ != nullptr) {
            munmap(ready_, readyBytes_);
            ready_ = nullptr;
            return false;
        }
        // The piece is the file's now; the exchanged pages are ours from here on.
        if (stop_) return false;
    }
    return true;
}

bool CaptureSegmentWarmUp::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_ != nullptr) {
        const std::shared_ptr<CaptureSegment> segment = segment_.lock();
        if (segment && segment->Exchange(readyOffset_, ready_, readyBytes_)) {
            ready_ = nullptr;
        } else {
            if (segment) std::fputs("pixelmoth: the snapshot could not move into shared memory; capturing in bands\n", stderr);
            stop_ = true;
        }
        lock.unlock();
        changed_.notify_all();
        return false;
    }
    if (!done_) return false;
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    const std::shared_ptr<CaptureSegment> segment = segment_.lock();
    if (warmed_ && segment) {
        segment->BecomeShared(connection_, root_, attached_);
        connection_ = nullptr;
    }
    Clean();
    return true;
}

void CaptureSegmentWarmUp::Clean() {
    if (file_ >= 0) {
        close(file_);
        file_ = -1;
    }
    if (connection_ != nullptr) {
        if (attached_ != 0) xcb_shm_detach(connection_, attached_);
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

}  // namespace qtdesktop
