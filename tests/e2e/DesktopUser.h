#pragma once

#include <string>

#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// The person at the desktop: moves the pointer, presses buttons and keys through the XTEST
// extension (xdotool), and reads the clipboard (xclip), exactly as any program could.
class DesktopUser {
public:
    explicit DesktopUser(Environment environment) : environment_(std::move(environment)) {}

    // Screen coordinates.
    void MoveTo(core::Point screen);
    void Press(int button = 1);
    void Release(int button = 1);
    void Click(core::Point screen, int button = 1);
    void DoubleClick(core::Point screen);
    // Moves a top-level window the way a program or a script does, without a window manager's
    // title bar to drag.
    void MoveWindow(unsigned long window, core::Point screen);
    // A key combination such as "ctrl+a".
    void Key(const std::string& keys);

    // Replaces the clipboard's contents with `text`, owned by a helper until someone copies.
    void FillClipboard(const std::string& text);
    std::string Clipboard(const std::string& selection = "clipboard") const;

private:
    void XDoTool(std::vector<std::string> arguments);

    Environment environment_;
    core::Point pointer_{-1, -1};
};

}  // namespace e2e
