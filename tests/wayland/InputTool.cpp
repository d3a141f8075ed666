/*
 * Connects to the compositor and turns lines on standard input into input events through the
 * callbacks of a Device. An accepted command is sent, framed if the device has frames, and
 * confirmed by a roundtrip before "ok" is printed; a rejected one gets an error line and the loop
 * goes on.
 */
#include "InputTool.h"

#include <linux/input-event-codes.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace input_tool {

namespace {

int ButtonCode(int button) {
    switch (button) {
        case 1: return BTN_LEFT;
        case 2: return BTN_MIDDLE;
        case 3: return BTN_RIGHT;
        default: return -1;
    }
}

}  // namespace

wl_display* Connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) std::fprintf(stderr, "cannot connect to the Wayland display\n");
    return display;
}

// ListGlobals puts this in its listener because libwayland aborts when an event arrives whose
// handler is null.
void IgnoreWithdrawnGlobal(void*, wl_registry*, std::uint32_t) {}

int AnswerCommands(wl_display* display, const Device& device) {
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            if (!device.move(words)) {
                std::cout << "error: move X Y" << std::endl;
                continue;
            }
        } else if (command == "press" || command == "release") {
            int button = 0;
            words >> button;
            // A missing or unreadable number leaves button at 0, which ButtonCode maps to -1, so a
            // bare "press" is answered with an error.
            const int code = ButtonCode(button);
            if (code < 0) {
                std::cout << "error: unknown button" << std::endl;
                continue;
            }
            device.button(static_cast<std::uint32_t>(code),
                          command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (command == "key" && device.keys) {
            if (!device.keys(words)) {
                std::cout << "error: key CODE..." << std::endl;
                continue;
            }
        } else {
            std::cout << "error: unknown command" << std::endl;
            continue;
        }
        if (device.frame) device.frame();
        if (wl_display_roundtrip(display) < 0) {
            std::cout << "error: the connection is gone" << std::endl;
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}

}  // namespace input_tool
