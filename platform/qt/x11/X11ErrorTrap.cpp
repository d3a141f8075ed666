#include "platform/qt/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace qtdesktop {

namespace {

// Xlib's handler is process-wide and takes no context; traps are used on the user-interface
// thread only and never nest, so one flag serves.
bool errorSeen = false;

int RecordError(::Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display) : display_(display) {
    XSync(display_, False);
    errorSeen = false;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(RecordError));
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool X11ErrorTrap::Failed() {
    XSync(display_, False);
    return errorSeen;
}

}  // namespace qtdesktop
