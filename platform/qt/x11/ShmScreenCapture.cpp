#include "platform/qt/x11/ShmScreenCapture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>

#include "platform/qt/x11/StreamingCopy.h"
#include "platform/qt/x11/X11Connection.h"
#include "platform/qt/x11/X11ErrorTrap.h"

namespace qtdesktop {

namespace {

// About 512 KiB per band: small enough to stay in the processor's cache between the server's write
// and our read and to add little to the program's memory, large enough that the round trips per
// capture stay few (64 at 3840 x 2160, with one always under way).
constexpr std::int32_t kBandBytes = 1 << 19;

}  // namespace

// One shared segment of `rows` rows, attached on both sides, and its image description.
struct ShmScreenCapture::Band {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
};

std::unique_ptr<ShmScreenCapture> ShmScreenCapture::Create(X11Connection& connection) {
    ::Display* display = connection.Display();
    if (!XShmQueryExtension(display)) return nullptr;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) return nullptr;

    // The layout of a ZPixmap image of the root's depth, as this server lays it out.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bitsPerPixel = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == DefaultDepth(display, screen)) bitsPerPixel = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    PixelLayout layout(bitsPerPixel, ImageByteOrder(display) == MSBFirst, static_cast<std::uint32_t>(visual->red_mask),
                       static_cast<std::uint32_t>(visual->green_mask), static_cast<std::uint32_t>(visual->blue_mask));
    if (!layout.IsSupported()) return nullptr;

    std::unique_ptr<ShmScreenCapture> capture(new ShmScreenCapture(connection, layout));
    // A server on another machine accepts the extension query but cannot attach our segment.
    if (!capture->Allocate(DisplayWidth(display, screen))) return nullptr;
    return capture;
}

ShmScreenCapture::ShmScreenCapture(X11Connection& connection, PixelLayout layout)
    : connection_(connection), layout_(layout) {}

ShmScreenCapture::~ShmScreenCapture() { Release(); }

bool ShmScreenCapture::Allocate(std::int32_t width) {
    Release();
    ::Display* display = connection_.Display();
    const int screen = DefaultScreen(display);
    const std::int32_t rowBytes = std::max(width, 1) * layout_.BytesPerPixel();
    const std::int32_t rows = std::max(1, kBandBytes / rowBytes);
    for (auto& slot : bands_) {
        auto band = std::make_unique<Band>();
        XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                        ZPixmap, nullptr, &band->info, static_cast<unsigned>(width), static_cast<unsigned>(rows));
        if (image == nullptr) break;
        band->image = image;
        if (image->bits_per_pixel / 8 != layout_.BytesPerPixel() || image->bits_per_pixel % 8 != 0) break;
        const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(rows);
        band->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (band->info.shmid < 0) break;
        void* memory = shmat(band->info.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(band->info.shmid, IPC_RMID, nullptr);
            break;
        }
        band->info.shmaddr = image->data = static_cast<char*>(memory);
        band->info.readOnly = False;
        bool attached = false;
        {
            X11ErrorTrap trap(display);
            attached = XShmAttach(display, &band->info) && !trap.Failed();
        }
        // Marked for removal now that both sides hold it: the system frees it when the last one
        // lets go, even if the process dies.
        shmctl(band->info.shmid, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(band->info.shmaddr);
            band->info.shmaddr = image->data = nullptr;
            break;
        }
        slot = std::move(band);
    }
    if (!bands_.back()) {
        Release();
        return false;
    }
    width_ = width;
    rows_ = rows;
    return true;
}

void ShmScreenCapture::Release() {
    ::Display* display = connection_.Display();
    bool detached = false;
    for (auto& band : bands_) {
        if (!band) continue;
        if (band->info.shmaddr != nullptr) {
            XShmDetach(display, &band->info);
            detached = true;
        }
        if (band->image != nullptr) {
            band->image->data = nullptr;
            XDestroyImage(band->image);
        }
    }
    // The server lets go of the segments before we do.
    if (detached) XSync(display, False);
    for (auto& band : bands_) {
        if (band && band->info.shmaddr != nullptr) shmdt(band->info.shmaddr);
        band.reset();
    }
    width_ = rows_ = 0;
}

bool ShmScreenCapture::Capture(core::Rect area, core::ImageView destination) {
    const std::int32_t width = std::min(area.Width(), destination.Width());
    const std::int32_t height = std::min(area.Height(), destination.Height());
    if (width <= 0 || height <= 0) return true;
    if (width > width_ && !Allocate(width)) return false;

    ::Display* display = connection_.Display();
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto root = static_cast<xcb_drawable_t>(connection_.Root());
    const std::int32_t count = (height + rows_ - 1) / rows_;
    auto rowsOf = [&](std::int32_t band) { return std::min(rows_, height - band * rows_); };
    auto request = [&](std::int32_t band) {
        return xcb_shm_get_image(connection, root, static_cast<std::int16_t>(area.left),
                                 static_cast<std::int16_t>(area.top + band * rows_), static_cast<std::uint16_t>(width),
                                 static_cast<std::uint16_t>(rowsOf(band)), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                 static_cast<xcb_shm_seg_t>(bands_[band % 2]->info.shmseg), 0);
    };

    // The server packs each band's rows for the width asked for, not the segment's width.
    const XImage* shape = bands_[0]->image;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(
        (width * shape->bits_per_pixel + shape->bitmap_pad - 1) / shape->bitmap_pad * (shape->bitmap_pad / 8));

    // The server works on the next band while this side copies the last one.
    std::array<xcb_shm_get_image_cookie_t, 2> pending{};
    pending[0] = request(0);
    if (count > 1) pending[1] = request(1);
    xcb_flush(connection);
    for (std::int32_t band = 0; band < count; ++band) {
        xcb_generic_error_t* error = nullptr;
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(connection, pending[band % 2], &error);
        const bool failed = reply == nullptr || error != nullptr;
        std::free(reply);
        std::free(error);
        if (failed) {
            // The other band's request is still on its way; its answer is of no use now.
            if (band + 1 < count) xcb_discard_reply(connection, pending[(band + 1) % 2].sequence);
            FinishStreaming();
            return false;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(bands_[band % 2]->image->data);
        const std::int32_t top = band * rows_;
        for (std::int32_t y = 0; y < rowsOf(band); ++y) {
            const std::uint8_t* row = data + y * stride;
            if (layout_.IsPixelWord())
                StreamWords(reinterpret_cast<const std::uint32_t*>(row), width, destination.Row(top + y));
            else
                layout_.DecodeRow(row, width, destination.Row(top + y));
        }
        if (band + 2 < count) {
            pending[band % 2] = request(band + 2);
            xcb_flush(connection);
        }
    }
    FinishStreaming();
    return true;
}

}  // namespace qtdesktop
