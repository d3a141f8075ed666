#pragma once

struct _XDisplay;

namespace qtdesktop {

// Catches the X errors of the requests made while it lives instead of letting Xlib end the
// process; Failed() syncs first, so every earlier request has been answered.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    bool Failed();

private:
    _XDisplay* display_;
    void* previous_;
};

}  // namespace qtdesktop
