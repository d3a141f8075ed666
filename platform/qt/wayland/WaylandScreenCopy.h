#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/qt/wayland/WaylandOutputs.h"

struct wl_display;

namespace qtdesktop::wayland {

// Captures the primary output (WaylandOutputs.h) of a wlroots compositor (sway, Hyprland, river,
// Wayfire) through its screen copy protocol, on our own Wayland connection, into a shared-memory
// buffer that is kept from one capture to the next. Everything runs on the calling thread.
class WaylandScreenCopy {
public:
    // Null when `outputs` is (no Wayland display could be reached), or the compositor offers no
    // screen copy or no shared memory; `whyNot` then says which.
    static std::unique_ptr<WaylandScreenCopy> Connect(std::shared_ptr<WaylandOutputs> outputs, std::string& whyNot);
    ~WaylandScreenCopy();
    WaylandScreenCopy(const WaylandScreenCopy&) = delete;
    WaylandScreenCopy& operator=(const WaylandScreenCopy&) = delete;

    // Copies the primary output, in its buffer's (device) pixels, onto `destination` from its
    // top-left corner; pixels of `destination` beyond the output keep their value. Throws
    // Exception, with `destination` untouched, when the compositor refuses or does not answer.
    void Capture(core::ImageView destination);

    struct Frame;
    struct Buffer;

private:
    explicit WaylandScreenCopy(std::shared_ptr<WaylandOutputs> outputs);
    bool Bind(std::string& whyNot);
    // Dispatches this connection's events until `done` holds or the time is up; false on timeout
    // or a broken connection.
    template <typename Predicate>
    bool DispatchUntil(Predicate done, std::chrono::milliseconds timeout);
    bool PrepareBuffer(std::uint32_t format, core::Size size, std::int32_t stride);

    std::shared_ptr<WaylandOutputs> outputs_;
    wl_display* display_;
    struct Globals;
    std::unique_ptr<Globals> globals_;
    std::unique_ptr<Buffer> buffer_;
};

}  // namespace qtdesktop::wayland
