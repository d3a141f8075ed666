#pragma once

#include <stdexcept>

#include "core/ImageView.h"
#include "platform/qt/common/Desktop.h"

namespace qtdesktop::wayland {

// Screen capture through KWin's own screenshot interface (org.kde.KWin.ScreenShot2 on the
// session bus): the primary output's pixels without the pointer, written raw into a pipe, with no
// file and no question to the user. KWin grants it only to programs whose installed desktop
// entry names their executable and lists the interface under X-KDE-DBUS-Restricted-Interfaces.
class KWinScreenShot {
public:
    // KWin is not there, does not grant the interface to this program, or the capture failed: a
    // reason for the "nothing works" message; the portal is the way then.
    class Unavailable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The primary output in device pixels onto `destination` from its top-left corner, as
    // CopyPrimaryOutput (platform/qt/common/DesktopPicture.h) copies a picture of it. Through
    // XWayland (`desktop`) that is the part of the layout the X screen covers, in the device
    // pixels of the outputs under it. Throws Unavailable, with `destination` then partly written
    // at most where the pipe broke off.
    static void Capture(Desktop desktop, core::ImageView destination);
};

}  // namespace qtdesktop::wayland
