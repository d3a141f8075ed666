#pragma once

#include <string>

#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

class PrivateDesktop;

// The person at the desktop: moves the pointer, presses buttons and keys through the XTEST
// extension (xdotool), and reads the clipboard (xclip), exactly as any program could.
class DesktopUser {
public:
    explicit DesktopUser(const PrivateDesktop& desktop);

    // Screen coordinates.
    void MoveTo(core::Point screen);
    // Each button returns once the X server has taken it into the pointer's state. While a
    // window manager's grab of a press (to focus the window) holds the pointer, the server keeps
    // the later button events back and reports each, once let through, where the pointer is by
    // then: a move made meanwhile would carry a release along with it.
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
    void WaitForButton(int button, bool down) const;

    const PrivateDesktop& desktop_;
    Environment environment_;
    core::Point pointer_{-1, -1};
};

}  // namespace e2e
