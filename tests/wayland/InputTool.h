#pragma once

// What the input tools for the Wayland desktops share: the connection, the compositor's globals,
// and the command loop on standard input that both speak:
//   move X Y      the pointer to (X, Y)
//   press N       button N down (1 left, 2 middle, 3 right)
//   release N     button N up
//   key CODE...   (where the device has keys) the keys with these Linux input event codes
// Each line is answered with "ok" once the compositor has received it, or "error ...".

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <istream>

namespace input_tool {

// The compositor of WAYLAND_DISPLAY, or null after saying why not on standard error.
wl_display* Connect();

void IgnoreWithdrawnGlobal(void* data, wl_registry* registry, std::uint32_t name);

// Offers every global of the compositor to `announce` (with `data`, which must outlive the
// registry) and returns once the compositor has listed them all.
template <void (*announce)(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)>
wl_registry* ListGlobals(wl_display* display, void* data) {
    static const wl_registry_listener listener{announce, IgnoreWithdrawnGlobal};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, data);
    wl_display_roundtrip(display);
    return registry;
}

// How a device sends the commands to the compositor.
struct Device {
    // Reads X and Y from `words` and moves the pointer there; false when they are not there.
    std::function<bool(std::istream& words)> move;
    // A button (Linux input event code) down or up.
    std::function<void(std::uint32_t code, wl_pointer_button_state state)> button;
    // Reads the key codes from `words`, presses them in turn and releases them the other way
    // round; false when there are none. Empty for a device without keys.
    std::function<bool(std::istream& words)> keys;
    // Ends the events of one command; empty where the protocol has no frames.
    std::function<void()> frame;
};

// Answers the commands of standard input until it ends: 0, or 1 when the connection is lost.
int AnswerCommands(wl_display* display, const Device& device);

}  // namespace input_tool
