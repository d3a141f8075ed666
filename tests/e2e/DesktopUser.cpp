/*
 * Drives a desktop from outside by running xdotool for pointer, keys and windows, and xclip for
 * the selections, all in the environment given at construction. Clicks move the pointer first, and
 * a failing xdotool command throws.
 */
#include "DesktopUser.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "SelectionWait.h"

namespace e2e {

void DesktopUser::XDoTool(std::vector<std::string> arguments) {
    // With the program's name in front, arguments[1] is the xdotool sub-command named in the
    // error.
    arguments.insert(arguments.begin(), "xdotool");
    const CommandResult result = RunCommand(arguments, environment_);
    if (result.exitCode != 0) throw std::runtime_error("xdotool " + arguments[1] + " failed");
}

void DesktopUser::MoveTo(core::Point screen) {
    // No --sync: it waits for a motion that never comes when the pointer is already there.
    XDoTool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
    pointer_ = screen;
}

void DesktopUser::Press(int button) { XDoTool({"mousedown", std::to_string(button)}); }
void DesktopUser::Release(int button) { XDoTool({"mouseup", std::to_string(button)}); }

void DesktopUser::Click(core::Point screen, int button) {
    MoveTo(screen);
    XDoTool({"click", std::to_string(button)});
}

void DesktopUser::DoubleClick(core::Point screen) {
    MoveTo(screen);
    XDoTool({"click", "--repeat", "2", "--delay", "60", "1"});
}

void DesktopUser::MoveWindow(unsigned long window, core::Point screen) {
    XDoTool({"windowmove", std::to_string(window), std::to_string(screen.x), std::to_string(screen.y)});
}

void DesktopUser::Key(const std::string& keys) { XDoTool({"key", keys}); }

void DesktopUser::FillClipboard(const std::string& text) {
    std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-clipboard-XXXXXX").string();
    // mkstemp replaces the X characters in place, so path names the real file from here on.
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a scratch file");
    // A short write counts as a failure, but it is reported only after the file has been removed.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // xclip leaves a helper behind to serve the selection, so its output must not be waited for.
    Process fill({"xclip", "-selection", "clipboard", "-i", path}, environment_, Process::Output::Discard);
    // The file must exist until xclip has read it, so removal waits for the exit. A timeout leaves
    // no exit code, which differs from 0 and throws below.
    const auto exitCode = fill.WaitFor(std::chrono::seconds(10));
    std::remove(path.c_str());
    if (!written || exitCode != 0) throw std::runtime_error("xclip could not take the clipboard");
    WaitUntilSelectionHolds([this] { return Clipboard("clipboard"); }, text, "clipboard");
}

std::string DesktopUser::Clipboard(const std::string& selection) const {
    // Returns whatever xclip printed; its exit status is not examined.
    return RunCommand({"xclip", "-o", "-selection", selection}, environment_, std::chrono::seconds(5)).output;
}

}  // namespace e2e
