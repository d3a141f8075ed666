// A pointer for a Wayland desktop without input devices, driven line by line from standard
// input, as a person moves and clicks a mouse:
//   move X Y      the pointer to (X, Y) of the output layout, in the units of the extent given
//                 on the command line (device pixels when the extent is the output's buffer size)
//   press N       button N down (1 left, 2 middle, 3 right)
//   release N     button N up
// Each line is answered with "ok" once the compositor has received it, or "error ..." .
// Usage: pixelmoth_virtual_pointer WIDTH HEIGHT   (the extent of the layout)

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "InputTool.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

std::uint32_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const auto extentX = static_cast<std::uint32_t>(std::stoul(argv[1]));
    const auto extentY = static_cast<std::uint32_t>(std::stoul(argv[2]));
    wl_display* display = input_tool::Connect();
    if (display == nullptr) return 1;
    Globals globals;
    wl_registry* registry = input_tool::ListGlobals<Announce>(display, &globals);
    if (globals.manager == nullptr) {
        std::fprintf(stderr, "the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    input_tool::Device device;
    device.move = [&](std::istream& words) {
        std::uint32_t x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMilliseconds(), x, y, extentX, extentY);
        return true;
    };
    device.button = [&](std::uint32_t code, wl_pointer_button_state state) {
        zwlr_virtual_pointer_v1_button(pointer, NowMilliseconds(), code, state);
    };
    device.frame = [&] { zwlr_virtual_pointer_v1_frame(pointer); };
    if (input_tool::AnswerCommands(display, device) != 0) return 1;

    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
