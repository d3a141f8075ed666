#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/ImageView.h"

struct wl_display;

namespace qtdesktop::wayland {

// Captures the primary output of a wlroots compositor (sway, Hyprland, river, Wayfire) through
// its screen copy protocol, on a Wayland connection of its own, into a shared-memory buffer that
// is kept from one capture to the next. The primary output is the one at layout position (0, 0),
// or the first one announced where no output lies there. Everything runs on the calling thread.
class WaylandScreenCopy {
public:
    // Null when there is no Wayland display to connect to, or the compositor offers no screen
    // copy or no shared memory; `whyNot` then says which.
    static std::unique_ptr<WaylandScreenCopy> Connect(std::string& whyNot);
    ~WaylandScreenCopy();
    WaylandScreenCopy(const WaylandScreenCopy&) = delete;
    WaylandScreenCopy& operator=(const WaylandScreenCopy&) = delete;

    // Copies the primary output, in its buffer's (device) pixels, onto `destination` from its
    // top-left corner; pixels of `destination` beyond the output keep their value. Throws
    // Exception, with `destination` untouched, when the compositor refuses or does not answer.
    void Capture(core::ImageView destination);

    struct Output;
    struct Frame;
    struct Buffer;

private:
    friend struct RegistryEvents;
    explicit WaylandScreenCopy(wl_display* display);
    bool Bind(std::string& whyNot);
    // Asks where each output lies in the layout, once the compositor offers to tell.
    void WatchLayout();
    Output* Primary();
    // Dispatches this connection's events until `done` holds or the time is up; false on timeout
    // or a broken connection.
    template <typename Predicate>
    bool DispatchUntil(Predicate done, std::chrono::milliseconds timeout);
    bool PrepareBuffer(std::uint32_t format, core::Size size, std::int32_t stride);

    wl_display* display_;
    struct Globals;
    std::unique_ptr<Globals> globals_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<Buffer> buffer_;
};

}  // namespace qtdesktop::wayland
