#include "platform/qt/x11/CaptureSegment.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/shm.h>
#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

CaptureSegment::CaptureSegment(std::shared_ptr<X11Connection> connection, core::Rect area, void* memory,
                               unsigned long segment)
    : connection_(std::move(connection)), area_(area), memory_(memory), segment_(segment) {}

CaptureSegment::~CaptureSegment() {
    xcb_connection_t* connection = XGetXCBConnection(connection_->Display());
    xcb_shm_detach(connection, static_cast<xcb_shm_seg_t>(segment_));
    // The server lets go of the segment before we do.
    connection_->Sync();
    shmdt(memory_);
}

core::ImageView CaptureSegment::Pixels() const {
    return core::ImageView(static_cast<std::uint32_t*>(memory_), area_.Width(), area_.Height(), core::RowOrder::TopDown);
}

bool CaptureSegment::IsViewOfAll(core::ImageView destination) const {
    const core::ImageView all = Pixels();
    return destination.GetSize() == all.GetSize() && destination.RowStride() == all.RowStride() &&
           destination.Row(0) == all.Row(0);
}

bool CaptureSegment::Capture() {
    return GetImage(XGetXCBConnection(connection_->Display()), static_cast<xcb_window_t>(connection_->Root()), area_,
                    static_cast<xcb_shm_seg_t>(segment_));
}

CaptureSegmentWarmUp::CaptureSegmentWarmUp(std::shared_ptr<X11Connection> connection, core::Rect area,
                                           std::function<void()> finished)
    : connection_(std::move(connection)), area_(area), finished_(std::move(finished)) {
    // Xlib's display name, read here: the thread must not touch our capture connection.
    std::string displayName = DisplayString(connection_->Display());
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
    const std::size_t bytes = BytesOf(area_);
    shmid_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmid_ >= 0) {
        void* memory = shmat(shmid_, nullptr, 0);
        if (memory != reinterpret_cast<void*>(-1)) memory_ = memory;
    }
    if (memory_ != nullptr) {
        Touch(memory_, bytes);
        int screenNumber = 0;
        warmConnection_ = xcb_connect(displayName.c_str(), &screenNumber);
        if (xcb_connection_has_error(warmConnection_) == 0) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(warmConnection_));
            for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
            const xcb_shm_seg_t segment = xcb_generate_id(warmConnection_);
            xcb_generic_error_t* error =
                xcb_request_check(warmConnection_, xcb_shm_attach_checked(warmConnection_, segment, static_cast<std::uint32_t>(shmid_), 0));
            if (error == nullptr) {
                // The server holds it now; the system frees it when the last side lets go.
                shmctl(shmid_, IPC_RMID, nullptr);
                warmed_ = screens.rem > 0 && GetImage(warmConnection_, screens.data->root, area_, segment);
            }
            std::free(error);
        }
    }
    finished_();
}

std::shared_ptr<CaptureSegment> CaptureSegmentWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
    std::shared_ptr<CaptureSegment> made;
    if (warmed_) {
        xcb_connection_t* connection = XGetXCBConnection(connection_->Display());
        const xcb_shm_seg_t segment = xcb_generate_id(connection);
        xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<std::uint32_t>(shmid_), 0));
        if (error == nullptr) {
            made.reset(new CaptureSegment(connection_, area_, memory_, segment));
            // The segment owns our side now; the system already has it marked for removal.
            memory_ = nullptr;
            shmid_ = -1;
        }
        std::free(error);
    }
    Clean();
    return made;
}

void CaptureSegmentWarmUp::Clean() {
    // Closing the warm-up's connection detaches its attachment; ours keeps the server's mapping.
    if (warmConnection_ != nullptr) {
        xcb_disconnect(warmConnection_);
        warmConnection_ = nullptr;
    }
    if (memory_ != nullptr) {
        shmdt(memory_);
        memory_ = nullptr;
    }
    if (shmid_ >= 0) {
        shmctl(shmid_, IPC_RMID, nullptr);
        shmid_ = -1;
    }
}

}  // namespace qtdesktop
