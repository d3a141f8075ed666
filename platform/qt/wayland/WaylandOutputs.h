#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "platform/qt/wayland/OutputTransform.h"

struct wl_display;
struct wl_interface;
struct wl_output;
struct zxdg_output_v1;

namespace qtdesktop::wayland {

// A Wayland connection of our own and what the compositor tells on it about its outputs: where
// each lies in the layout, how it is turned, its current mode. The screen copy captures through
// this connection, and the screen's size is asked of it: the toolkit reports an output's layout
// size with a scale, and desktops differ in what that layout size is (sway and KDE give the device
// size divided by the scale, GNOME in its usual layout the device size itself), while the current
// mode is the device size on all. The primary output is the one at layout position (0, 0), or the
// first one announced where none lies there. Everything runs on the calling thread.
class WaylandOutputs {
public:
    struct Output {
        std::uint32_t name = 0;  // the registry's name of the global
        wl_output* output = nullptr;
        zxdg_output_v1* layout = nullptr;
        std::optional<core::Point> position;  // in the layout, where the compositor tells it
        std::optional<core::Size> mode;       // the current mode, in device pixels
        OutputTransform transform = OutputTransform::Normal;
        Output() = default;
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;
        ~Output();
    };

    // Null when no Wayland display can be reached or the connection breaks at once.
    static std::unique_ptr<WaylandOutputs> Connect();
    ~WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    wl_display* Display() const { return display_; }

    // Binds a global other than an output that the compositor announced, at the lower of its
    // version and `newest`; null when it announced none. The caller destroys what it gets.
    void* Bind(const wl_interface& interface, std::uint32_t newest);

    // One round trip: outputs announced or withdrawn and modes changed since are taken into
    // account. False when the connection broke.
    bool Refresh();
    // Null when the compositor announces no output.
    const Output* Primary() const;
    // The primary output's picture as the user sees it (turned for a rotated output), as the
    // compositor tells it now; empty when it tells no current mode or the connection broke.
    std::optional<core::Size> PrimaryPictureSize();

    struct Events;

private:
    explicit WaylandOutputs(wl_display* display);
    // Asks where each output lies in the layout, once the compositor offers to tell.
    void WatchLayout();

    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };

    wl_display* display_;
    struct Registry;
    std::unique_ptr<Registry> registry_;
    std::vector<Global> globals_;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace qtdesktop::wayland
