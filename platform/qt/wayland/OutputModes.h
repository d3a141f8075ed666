#pragma once

#include <memory>
#include <optional>

#include "core/Geometry.h"

struct wl_display;

namespace qtdesktop::wayland {

// The primary output's size in device pixels, asked of the compositor on a connection of our
// own. The toolkit reports an output's layout size with a scale, and desktops differ in what
// that layout size is: sway and KDE give the device size divided by the scale, GNOME (in its
// usual layout) the device size itself. The output's current mode is the device size on all.
// The primary output is the one at layout position (0, 0), or the first one announced.
class OutputModes {
public:
    // Null when no Wayland display can be reached.
    static std::unique_ptr<OutputModes> Connect();
    ~OutputModes();
    OutputModes(const OutputModes&) = delete;
    OutputModes& operator=(const OutputModes&) = delete;

    // As the user sees it (turned for a rotated output) and as the compositor tells it now;
    // empty when it tells no current mode.
    std::optional<core::Size> PrimaryPictureSize();

    struct Output;
    struct Globals;

private:
    explicit OutputModes(wl_display* display);
    void WatchLayout();

    wl_display* display_;
    std::unique_ptr<Globals> globals_;
    friend struct OutputModesRegistry;
};

}  // namespace qtdesktop::wayland
