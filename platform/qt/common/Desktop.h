#pragma once

namespace qtdesktop {

// The desktop the program runs on, decided once at start (platform/qt/DesktopChoice.h) and
// handed to every part that works differently on one.
enum class Desktop {
    X11,       // a program of an X server: our own connection captures and watches frames
    XWayland,  // an X11 program in a Wayland session, whose X11 screen reads black
    Wayland,   // a Wayland program: the compositor captures, the window cannot place itself
    Other,     // a platform the user named that is neither (offscreen, vnc...): the toolkit's grab
};

}  // namespace qtdesktop
