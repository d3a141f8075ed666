#pragma once

#include <memory>

#include "core/Geometry.h"

struct _XDisplay;

namespace qtdesktop {

// A connection of our own to the X server, apart from the toolkit's, so that screen capture
// and window manager queries never interleave with the toolkit's requests and events.
class X11Connection {
public:
    // Null when no X server answers at $DISPLAY.
    static std::unique_ptr<X11Connection> Open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* Display() const { return display_; }
    unsigned long Root() const;
    // The root window's size.
    core::Size RootSize() const;
    int FileDescriptor() const;
    // Waits until the server has handled every request sent so far.
    void Sync() const;

private:
    explicit X11Connection(_XDisplay* display) : display_(display) {}
    _XDisplay* display_;
};

}  // namespace qtdesktop
