// A pointer and a keyboard for a wlroots desktop without input devices, driven line by line from
// standard input, as a person moves and clicks a mouse and types:
//   move X Y      the pointer to (X, Y) of the output layout, in the units of the extent given
//                 on the command line (device pixels when the extent is the output's buffer size)
//   press N       button N down (1 left, 2 middle, 3 right)
//   release N     button N up
//   key CODE...   the keys with these Linux input event codes pressed in turn, then released
//                 the other way round (29 30: Ctrl+A), in the US layout
// Each line is answered with "ok" once the compositor has received it, or "error ..." .
// Both devices are made at start and live as long as the tool, so that the seat has a keyboard
// before a program under test starts: the program binds it once, with its keymap, before any key.
// A keyboard made per key stroke makes the seat announce a keyboard anew each time, and its
// first key can reach the compositor before the program has bound that keyboard: the program
// never sees that press.
// Usage: pixelmoth_virtual_pointer WIDTH HEIGHT   (the extent of the layout)

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "InputTool.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

// The US layout of a PC keyboard, compiled by the compositor from its own keyboard
// descriptions; it hands the result to the programs as their keymap.
constexpr char kKeymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

// The modifier a key holds down in that keymap, as a mask of its real modifiers (Shift, Control,
// Mod1 for Alt, Mod4 for the logo key); 0 for other keys. A virtual keyboard's keys do not
// change the compositor's modifier state: the keyboard reports it itself.
std::uint32_t ModifierOf(std::uint32_t code) {
    switch (code) {
        case KEY_LEFTSHIFT: case KEY_RIGHTSHIFT: return 1u << 0;
        case KEY_LEFTCTRL: case KEY_RIGHTCTRL: return 1u << 2;
        case KEY_LEFTALT: case KEY_RIGHTALT: return 1u << 3;
        case KEY_LEFTMETA: case KEY_RIGHTMETA: return 1u << 6;
        default: return 0;
    }
}

// The keymap as the protocol takes it: a file with the text and its final zero.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard) {
    const int file = memfd_create("pixelmoth-keymap", MFD_CLOEXEC);
    if (file < 0) return false;
    const bool written = write(file, kKeymap, sizeof kKeymap) == static_cast<ssize_t>(sizeof kKeymap);
    if (written) zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file, sizeof kKeymap);
    close(file);
    return written;
}

void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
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
    if (globals.manager == nullptr || globals.keyboards == nullptr || globals.seat == nullptr) {
        std::fprintf(stderr, "the compositor offers no virtual pointers or keyboards\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    if (!SendKeymap(keyboard)) {
        std::perror("the keymap could not be written");
        return 1;
    }
    // Ready once the compositor has the keymap: a program started after this line gets it with
    // its keyboard.
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "the compositor refused the virtual devices\n");
        return 1;
    }
    std::cout << "ready" << std::endl;

    input_tool::Device device;
    // A frame ends the pointer's events of one command; a key stroke sends none.
    bool pointerEvents = false;
    device.move = [&](std::istream& words) {
        std::uint32_t x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMilliseconds(), x, y, extentX, extentY);
        pointerEvents = true;
        return true;
    };
    device.button = [&](std::uint32_t code, wl_pointer_button_state state) {
        zwlr_virtual_pointer_v1_button(pointer, NowMilliseconds(), code, state);
        pointerEvents = true;
    };
    device.frame = [&] {
        if (pointerEvents) zwlr_virtual_pointer_v1_frame(pointer);
        pointerEvents = false;
    };
    std::uint32_t modifiers = 0;
    auto key = [&](std::uint32_t code, wl_keyboard_key_state state) {
        zwp_virtual_keyboard_v1_key(keyboard, NowMilliseconds(), code, state);
        if (const std::uint32_t held = ModifierOf(code)) {
            modifiers = state == WL_KEYBOARD_KEY_STATE_PRESSED ? modifiers | held : modifiers & ~held;
            zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers, 0, 0, 0);
        }
    };
    device.keys = [&](std::istream& words) {
        std::vector<std::uint32_t> codes;
        for (std::uint32_t code = 0; words >> code;) codes.push_back(code);
        if (codes.empty()) return false;
        for (const std::uint32_t code : codes) key(code, WL_KEYBOARD_KEY_STATE_PRESSED);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code) key(*code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return true;
    };
    if (input_tool::AnswerCommands(display, device) != 0) return 1;

    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
