/*
 * Copies pixels of the X11 root window into a caller's image through a System V shared-memory
 * segment that the X server writes and this process reads. Create checks the extension, the visual
 * and the pixel layout, then proves the path works by allocating a segment of screen size. Each
 * capture reuses that segment while the requested size stays the same, has the server fill it, and
 * decodes it row by row. The connection is held by reference and must outlive the object, whose
 * destructor still talks to the server.
 */
#include "platform/qt/ShmScreenCapture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>

#include "platform/qt/X11Connection.h"
#include "platform/qt/X11ErrorTrap.h"

namespace qtdesktop {

// The image made by XShmCreateImage keeps a pointer to this info, so it lives on the heap: moving
// the unique_ptr into segment_ leaves its address unchanged.
struct ShmScreenCapture::Segment {
    XShmSegmentInfo info{};
};

std::unique_ptr<ShmScreenCapture> ShmScreenCapture::Create(X11Connection& connection) {
    ::Display* display = connection.Display();
    if (!XShmQueryExtension(display)) return nullptr;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    // Only in these classes do the red, green and blue masks describe a pixel; in the others a
    // pixel is an index into a colormap.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) return nullptr;

    // The layout of a ZPixmap image of the root's depth, as this server lays it out.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bitsPerPixel = 0;
    // Depth and storage size differ: a pixel of depth 24 often occupies 32 bits.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == DefaultDepth(display, screen)) bitsPerPixel = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    PixelLayout layout(bitsPerPixel, ImageByteOrder(display) == MSBFirst, static_cast<std::uint32_t>(visual->red_mask),
                       static_cast<std::uint32_t>(visual->green_mask), static_cast<std::uint32_t>(visual->blue_mask));
    if (!layout.IsSupported()) return nullptr;

    std::unique_ptr<ShmScreenCapture> capture(new ShmScreenCapture(connection, layout));
    // A server on another machine accepts the extension query but cannot attach our segment.
    if (!capture->Allocate({DisplayWidth(display, screen), DisplayHeight(display, screen)})) return nullptr;
    return capture;
}

ShmScreenCapture::ShmScreenCapture(X11Connection& connection, PixelLayout layout)
    : connection_(connection), layout_(layout) {}

ShmScreenCapture::~ShmScreenCapture() { Release(); }

bool ShmScreenCapture::Allocate(core::Size size) {
    Release();
    ::Display* display = connection_.Display();
    const int screen = DefaultScreen(display);
    auto segment = std::make_unique<Segment>();
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment->info, static_cast<unsigned>(size.width),
                                    static_cast<unsigned>(size.height));
    if (image == nullptr) return false;
    // The remainder is tested too, since 36 / 8 gives 4 and would pass for a four-byte layout.
    if (image->bits_per_pixel / 8 != layout_.BytesPerPixel() || image->bits_per_pixel % 8 != 0) {
        XDestroyImage(image);
        return false;
    }
    // Rows may be padded: 1366 pixels of 24 bits need 4098 bytes, but take 4100 with 32-bit
    // padding.
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(size.height);
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* memory = shmat(segment->info.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment->info.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    segment->info.shmaddr = image->data = static_cast<char*>(memory);
    segment->info.readOnly = False;
    bool attached = false;
    {
        // XShmAttach's result only says the request was sent; a refusal arrives later as an X
        // error.
        X11ErrorTrap trap(display);
        attached = XShmAttach(display, &segment->info) && !trap.Failed();
    }
    // Marked for removal now that both sides hold it: the system frees it when the last one
    // lets go, even if the process dies.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment->info.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    image_ = image;
    segment_ = std::move(segment);
    size_ = size;
    return true;
}

void ShmScreenCapture::Release() {
    // image_ is set only after a complete allocation, so null means there is nothing to undo.
    if (image_ == nullptr) return;
    ::Display* display = connection_.Display();
    XShmDetach(display, &segment_->info);
    // Makes the server process the detach before our own mapping goes.
    XSync(display, False);
    shmdt(segment_->info.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    segment_.reset();
    size_ = {};
}

bool ShmScreenCapture::Capture(core::Rect area, core::ImageView destination) {
    if (area.IsEmpty()) return true;
    // The server fills the whole image, so its size must equal the area's; a smaller area also
    // reallocates. After a failure size_ is empty, and the next call tries again.
    if (area.GetSize() != size_ && !Allocate(area.GetSize())) return false;
    ::Display* display = connection_.Display();
    {
        X11ErrorTrap trap(display);
        if (!XShmGetImage(display, connection_.Root(), image_, area.left, area.top, AllPlanes) || trap.Failed())
            return false;
    }
    // An area of 1920x1080 and a destination of 1280x1200 copy 1280x1080 pixels.
    const std::int32_t width = std::min(area.Width(), destination.Width());
    const std::int32_t height = std::min(area.Height(), destination.Height());
    const auto* data = reinterpret_cast<const std::uint8_t*>(image_->data);
    for (std::int32_t y = 0; y < height; ++y)
        layout_.DecodeRow(data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line, width, destination.Row(y));
    return true;
}

}  // namespace qtdesktop
