/*
 * Drives an X desktop by running xdotool and xclip as child processes in the environment the
 * desktop supplies. Pointer, key and window actions go through one helper that throws when xdotool
 * fails; button actions then poll the desktop until the server reports the expected button state.
 * Clipboard text travels through a scratch file and is read back before filling counts as done.
 */
#include "DesktopUser.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "Patience.h"
#include "PrivateDesktop.h"
#include "SelectionWait.h"

namespace e2e {

// The desktop is kept by reference and must outlive this object; its environment is fetched once,
// here.
DesktopUser::DesktopUser(const PrivateDesktop& desktop) : desktop_(desktop), environment_(desktop.ProgramEnvironment()) {}

void DesktopUser::XDoTool(std::vector<std::string> arguments) {
    // With the program name in front, arguments[1] is the subcommand the error names: {"key",
    // "ctrl+a"} fails as "xdotool key failed".
    arguments.insert(arguments.begin(), "xdotool");
    const CommandResult result = RunCommand(arguments, environment_);
    if (result.exitCode != 0) throw std::runtime_error("xdotool " + arguments[1] + " failed");
}

void DesktopUser::MoveTo(core::Point screen) {
    // No --sync: it waits for a motion that never comes when the pointer is already there.
    XDoTool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
    pointer_ = screen;
}

void DesktopUser::WaitForButton(int button, bool down) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (desktop_.ButtonDown(button) != down) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string("the X server did not take the ") + (down ? "press" : "release") +
                                     " of button " + std::to_string(button) + ": a client's grab holds the pointer");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DesktopUser::Press(int button) {
    XDoTool({"mousedown", std::to_string(button)});
    WaitForButton(button, true);
}

void DesktopUser::Release(int button) {
    XDoTool({"mouseup", std::to_string(button)});
    WaitForButton(button, false);
}

// The release is the last event of a click: once the server has taken it, it has taken them all.
void DesktopUser::Click(core::Point screen, int button) {
    MoveTo(screen);
    XDoTool({"click", std::to_string(button)});
    WaitForButton(button, false);
}

void DesktopUser::DoubleClick(core::Point screen) {
    MoveTo(screen);
    // One xdotool run sends both clicks 60 ms apart, so starting a second process cannot stretch
    // the gap.
    XDoTool({"click", "--repeat", "2", "--delay", "60", "1"});
    WaitForButton(1, false);
}

void DesktopUser::MoveWindow(unsigned long window, core::Point screen) {
    // Without --sync this does not wait for the window to have moved.
    XDoTool({"windowmove", std::to_string(window), std::to_string(screen.x), std::to_string(screen.y)});
}

void DesktopUser::Key(const std::string& keys) { XDoTool({"key", keys}); }

void DesktopUser::FillClipboard(const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-clipboard-XXXXXX").string();
    // mkstemp overwrites the X's in place, so path names the real file from here on.
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a scratch file");
    // A short write counts as failure, but is reported only after the descriptor is closed and the
    // file removed.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // xclip leaves a helper behind to serve the selection, so its output must not be waited for.
    Process fill({"xclip", "-selection", "clipboard", "-i", path}, environment_, Process::Output::Discard);
    const auto exitCode = fill.WaitFor(std::chrono::seconds(10));
    std::remove(path.c_str());
    // A timeout leaves exitCode empty, which also compares unequal to 0.
    if (!written || exitCode != 0) throw std::runtime_error("xclip could not take the clipboard");
    WaitUntilSelectionHolds([this] { return Clipboard("clipboard"); }, text, "clipboard");
}

std::string DesktopUser::Clipboard(const std::string& selection) const {
    return RunCommand({"xclip", "-o", "-selection", selection}, environment_, std::chrono::seconds(5)).output;
}

}  // namespace e2e
