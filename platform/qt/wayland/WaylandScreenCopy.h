#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"
#include "platform/qt/wayland/WaylandOutputs.h"

struct wl_display;

namespace qtdesktop::wayland {

// Captures the primary output (WaylandOutputs.h) of a wlroots compositor (sway, Hyprland, river,
// Wayfire) through its screen copy protocol, on our own Wayland connection, into a shared-memory
// buffer that is kept from one capture to the next. That buffer can be lent out as a bitmap's
// storage; a capture onto all of it is then the compositor's copy alone, nothing copied on our
// side. Everything runs on the calling thread.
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
    // Exception when the compositor refuses or does not answer; `destination` is then untouched,
    // unless it is the lent buffer and the compositor failed after it began writing.
    void Capture(core::ImageView destination);

    // A buffer of `screen`'s size, rows top-down and without gaps, as capture memory
    // (platform/backend/CaptureMemory.h): a capture onto all of it has the compositor write it
    // directly wherever its picture is pixel words of that size, the output upright; otherwise
    // the picture is copied into it as into any destination. One buffer is lent at a time; null
    // while it is out, or when no memory can be had.
    std::unique_ptr<platform::CaptureMemory> LendBuffer(core::Size screen);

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
    // Memory for a buffer, not yet shown to the compositor; null when none can be had.
    std::shared_ptr<Buffer> MakeMemory(core::Size size, std::int32_t stride);

    std::shared_ptr<WaylandOutputs> outputs_;
    wl_display* display_;
    struct Globals;
    std::unique_ptr<Globals> globals_;
    std::shared_ptr<Buffer> buffer_;
    // The buffer a bitmap holds, and the bitmap's reference (which the buffer does not keep).
    std::shared_ptr<Buffer> Lent();
    std::shared_ptr<Buffer> lent_;
    std::weak_ptr<Buffer> loan_;
};

}  // namespace qtdesktop::wayland
