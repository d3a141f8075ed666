// A mouse and keyboard for a headless KWin, through its fake input protocol (KWin lets any
// client use it when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), driven line by line from
// standard input like the virtual pointer tool:
//   move X Y      the pointer to (X, Y) of the layout in device pixels, which must lie on the
//                 screen; positions go to KWin in logical pixels, so at scale S only multiples
//                 of S land exactly. The first move places the pointer; every later one moves it
//                 on by relative motion, as a mouse does: after an absolute motion over an X
//                 window XWayland 22.1 keeps the pointer there when KWin says it left.
//   press N       button N down (1 left, 2 middle, 3 right)
//   release N     button N up
//   key CODE...   the keys with these Linux input event codes pressed in turn, then released
//                 the other way round (29 30: Ctrl+A)
// Each line is answered with "ok" once the compositor has received it, or "error ...".
// Usage: pixelmoth_kwin_input SCALE

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InputTool.h"
#include "fake-input-client-protocol.h"

namespace {

struct Globals {
    org_kde_kwin_fake_input* input = nullptr;
    std::uint32_t version = 0;
};

void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        globals->version = std::min<std::uint32_t>(version, 4);
        globals->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, globals->version));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCALE\n", argv[0]);
        return 2;
    }
    const int scale = std::stoi(argv[1]);
    wl_display* display = input_tool::Connect();
    if (display == nullptr) return 1;
    Globals globals;
    wl_registry* registry = input_tool::ListGlobals<Announce>(display, &globals);
    if (globals.input == nullptr || globals.version < 4) {
        std::fprintf(stderr, "the compositor offers no fake input of version 4 (absolute motion and keys)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.input, "pixelmoth tests", "drives the program under test");
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    input_tool::Device device;
    std::optional<std::pair<int, int>> placed;  // where the last move put the pointer, logical pixels
    device.move = [&](std::istream& words) {
        int x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        x /= scale;
        y /= scale;
        if (!placed) {
            org_kde_kwin_fake_input_pointer_motion_absolute(globals.input, wl_fixed_from_int(x), wl_fixed_from_int(y));
        } else if (x != placed->first || y != placed->second) {
            // (KWin sends no motion for a move by nothing.)
            org_kde_kwin_fake_input_pointer_motion(globals.input, wl_fixed_from_int(x - placed->first),
                                                   wl_fixed_from_int(y - placed->second));
        }
        placed = {x, y};
        return true;
    };
    device.button = [&](std::uint32_t code, wl_pointer_button_state state) {
        org_kde_kwin_fake_input_button(globals.input, code, state);
    };
    device.keys = [&](std::istream& words) {
        std::vector<std::uint32_t> codes;
        for (std::uint32_t code = 0; words >> code;) codes.push_back(code);
        if (codes.empty()) return false;
        for (const std::uint32_t code : codes)
            org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            org_kde_kwin_fake_input_keyboard_key(globals.input, *code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return true;
    };
    if (input_tool::AnswerCommands(display, device) != 0) return 1;

    org_kde_kwin_fake_input_destroy(globals.input);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
