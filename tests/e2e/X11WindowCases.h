#pragma once

// Cases of the picker's window on an X server that hold for every program that runs there as an
// X11 client, the Linux program and the Windows one under Wine alike: the icon offered to the
// desktop, and the refresh that brings the window back where it was. Instantiated with tables
// of XvfbDesktop rows (or of desktops derived from it).

#include "PickerCases.h"
#include "XvfbDesktop.h"

namespace e2e {

class X11Window : public Picker {
protected:
    XvfbDesktop& X11() { return static_cast<XvfbDesktop&>(Desktop()); }
    PixelmothSession& Session() { return X11().Session(); }
};

}  // namespace e2e
