/*
 * Opens and owns one Xlib display. Open() is the way to the private constructor and turns a failed
 * connection into null, so display_ is valid until the destructor closes it.
 */
#include "platform/qt/x11/X11Connection.h"

#include <X11/Xlib.h>

namespace qtdesktop {

std::unique_ptr<X11Connection> X11Connection::Open() {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::~X11Connection() { XCloseDisplay(display_); }

unsigned long X11Connection::Root() const { return DefaultRootWindow(display_); }

core::Size X11Connection::RootSize() const {
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

int X11Connection::FileDescriptor() const { return ConnectionNumber(display_); }

// False keeps events that arrive meanwhile in the queue.
void X11Connection::Sync() const { XSync(display_, False); }

}  // namespace qtdesktop
