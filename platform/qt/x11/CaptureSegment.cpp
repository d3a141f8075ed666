#include "platform/qt/x11/CaptureSegment.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/qt/x11/ServerSharedMemory.h"
#include "platform/qt/x11/X11Connection.h"

namespace qtdesktop {

namespace {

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

// Faults in every page of our side now, on this thread.
void Touch(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* bytesOf = static_cast<volatile char*>(memory);
    for (std::size_t at = 0; at < bytes; at += page) bytesOf[at] = 0;
}

}  // namespace

CaptureSegment::CaptureSegment(xcb_connection_t* connection, std::uint32_t root, core::Rect area,
                               std::unique_ptr<ServerSharedMemory> memory)
    : connection_(connection), root_(root), area_(area), memory_(std::move(memory)) {}

CaptureSegment::~CaptureSegment() {
    memory_.reset();
    xcb_disconnect(connection_);
}

core::ImageView CaptureSegment::Pixels() const {
    return core::ImageView(static_cast<std::uint32_t*>(memory_->Memory()), area_.Width(), area_.Height(),
                           core::RowOrder::TopDown);
}

bool CaptureSegment::IsViewOfAll(core::ImageView destination) const {
    const core::ImageView all = Pixels();
    return destination.GetSize() == all.GetSize() && destination.RowStride() == all.RowStride() &&
           destination.Row(0) == all.Row(0);
}

bool CaptureSegment::Capture() { return GetImage(connection_, root_, area_, memory_->Segment()); }

CaptureSegmentWarmUp::CaptureSegmentWarmUp(const X11Connection& connection, core::Rect area,
                                           std::function<void()> finished)
    : area_(area), finished_(std::move(finished)) {
    // Xlib's display name, read here: the thread must not touch our capture connection.
    std::string displayName = DisplayString(connection.Display());
    thread_ = std::thread([this, name = std::move(displayName)] { Run(name); });
}

CaptureSegmentWarmUp::~CaptureSegmentWarmUp() {
    if (thread_.joinable()) thread_.join();
    Clean();
}

void CaptureSegmentWarmUp::Run(std::string displayName) {
    // Below everything else of ours and of the desktop's: the program's window and the X server
    // come first on a busy machine. (On Linux a thread has a nice value of its own.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    int screenNumber = 0;
    connection_ = xcb_connect(displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_) == 0 && ServerSharedMemory::Offered(connection_)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem > 0) {
            root_ = screens.data->root;
            memory_ = ServerSharedMemory::Attach(connection_, BytesOf(area_));
        }
        if (memory_) {
            Touch(memory_->Memory(), memory_->Bytes());
            warmed_ = GetImage(connection_, root_, area_, memory_->Segment());
        }
    }
    finished_();
}

std::shared_ptr<CaptureSegment> CaptureSegmentWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
    std::shared_ptr<CaptureSegment> made;
    if (warmed_) {
        made.reset(new CaptureSegment(connection_, root_, area_, std::move(memory_)));
        connection_ = nullptr;
    }
    Clean();
    return made;
}

void CaptureSegmentWarmUp::Clean() {
    memory_.reset();
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

}  // namespace qtdesktop
