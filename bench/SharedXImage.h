#pragma once

// An image in the screen's format in a System V segment attached to the X server (MIT-SHM), as
// the benchmarks and probes use one for the floors of a capture and of a repaint. The segment is
// marked for removal once both sides have it, so nothing of it outlives them; detached and freed
// when the object goes. Only Xlib here: its macros clash with the class library's names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

class SharedXImage {
public:
    SharedXImage(Display* display, int width, int height) : display_(display) {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                 ZPixmap, nullptr, &info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height),
                             IPC_CREAT | 0600);
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        XShmAttach(display, &info_);
        XSync(display, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);
    }
    ~SharedXImage() {
        XShmDetach(display_, &info_);
        XSync(display_, False);
        shmdt(info_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    SharedXImage(const SharedXImage&) = delete;
    SharedXImage& operator=(const SharedXImage&) = delete;

    XImage* Image() const { return image_; }

private:
    Display* display_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
};
