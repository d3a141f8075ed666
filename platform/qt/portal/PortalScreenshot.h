#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "core/ImageView.h"
#include "platform/qt/common/Desktop.h"

namespace qtdesktop::wayland {

// Screen capture through the desktop portal (org.freedesktop.portal.Screenshot on the session
// bus), the way GNOME, KDE and most other desktops let programs read the screen: the portal
// writes a PNG of the whole layout, which is cropped to the primary output and deleted. GNOME
// asks the user once whether programs may take screenshots, so an answer may take a while.
class PortalScreenshot {
public:
    // The portal cannot be reached, does not take screenshots, gives no picture or does not
    // answer in time: a reason for the "nothing works" message, not a refusal.
    class Unavailable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Long enough for a user to read and answer the desktop's question.
    static constexpr std::chrono::seconds kAnswerTimeout{60};

    // Copies the primary output, in device pixels, onto `destination` from its top-left corner;
    // pixels of `destination` beyond the output keep their value. Throws Exception with a message
    // for the user when the request was cancelled or refused, and Unavailable otherwise; in both
    // cases `destination` is untouched. `desktop` tells which output is the primary one.
    // Returns true when the program's notice that it waits for the desktop was on the screen
    // while the desktop may have taken the picture: the caller then takes it again, with
    // `notice` false, since on a desktop slow enough to bring up the notice every time, the
    // notice would be in every picture.
    static bool Capture(core::ImageView destination, Desktop desktop, bool notice = true);
};

}  // namespace qtdesktop::wayland
