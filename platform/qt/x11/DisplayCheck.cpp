/*
 * Tries the display that DISPLAY names on a short-lived connection and returns a message for the
 * user, or nullopt when its default screen has usable colour.
 */
#include "platform/qt/x11/DisplayCheck.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace qtdesktop {

namespace {

// Fewer bits than this cannot hold the 5-6-5 or 5-5-5 layouts, the smallest true-colour ones.
constexpr int kLeastTrueColorDepth = 15;

}  // namespace

std::optional<std::string> X11DisplayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return "no display could be opened: DISPLAY is not set";
    ::Display* display = XOpenDisplay(name);
    if (display == nullptr) return "no display could be opened at \"" + std::string(name) + "\"";
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    // The Visual belongs to the connection, so its class is copied out before XCloseDisplay frees
    // it.
    const int visualClass = DefaultVisual(display, screen)->c_class;
    XCloseDisplay(display);
    // Both conditions must hold: TrueColor at depth 16 passes, PseudoColor at depth 8 gets the
    // message below.
    if ((visualClass == TrueColor || visualClass == DirectColor) && depth >= kLeastTrueColorDepth) return std::nullopt;
    return "the display \"" + std::string(name) + "\" shows " + std::to_string(depth) +
           "-bit colour through a palette; Pixelmoth needs a true-colour display of 15 bits or more";
}

}  // namespace qtdesktop
