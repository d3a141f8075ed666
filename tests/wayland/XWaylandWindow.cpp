#include "XWaylandWindow.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Patience.h"
#include "SelectionWait.h"

namespace e2e {

namespace {

// The value after `name` on the line that starts with it (xdotool's "NAME=value", xwininfo's
// "  Name:  value").
std::optional<std::string> Value(const std::string& output, const std::string& name) {
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::size_t start = output.find_first_not_of(' ', at);
        if (start < end && output.compare(start, name.size(), name) == 0) {
            const std::size_t value = output.find_first_not_of(' ', start + name.size());
            return output.substr(value, end - value);
        }
        at = end + 1;
    }
    return std::nullopt;
}

unsigned ButtonBit(int button) { return button >= 1 && button <= 3 ? 1u << (button - 1) : 0u; }

}  // namespace

core::Rect XWaylandWindow::ClientRect() {
    // xdotool's search looks at every window in turn and ends on an X error when one goes away
    // meanwhile (the shell makes and drops windows of its own), as if nothing were found: the
    // search is made again then, a few times.
    constexpr int kSearches = 5;
    CommandResult found;
    for (int search = 0; search < kSearches; ++search) {
        found = RunCommand({"sh", "-c", "xdotool search --onlyvisible --name '^Pixelmoth$' 2>&1"}, environment_);
        if (found.output.find("X Error") == std::string::npos) break;
    }
    if (found.exitCode != 0 || found.output.find("X Error") != std::string::npos) return {};
    // The first line that is a window id; xdotool may say something else on its error output.
    std::string id;
    for (std::istringstream lines(found.output); std::getline(lines, id);)
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) break;
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return {};
    // Where the window lies on the root window: xdotool's geometry counts a window manager's
    // frame offset twice.
    const CommandResult geometry = RunCommand({"xwininfo", "-id", id}, environment_);
    const auto x = Value(geometry.output, "Absolute upper-left X:"), y = Value(geometry.output, "Absolute upper-left Y:"),
               width = Value(geometry.output, "Width:"), height = Value(geometry.output, "Height:");
    if (geometry.exitCode != 0 || !x || !y || !width || !height) return {};
    id_ = id;
    return core::Rect::FromPointSize({std::stoi(*x), std::stoi(*y)}, {std::stoi(*width), std::stoi(*height)});
}

std::optional<Picture> XWaylandWindow::Pixels() const {
    if (id_.empty()) return std::nullopt;
    const CommandResult own = RunCommand({"sh", "-c", "import -window " + id_ + " ppm:- 2>/dev/null"}, environment_);
    if (own.exitCode != 0) return std::nullopt;
    return Picture::FromPpm(own.output);
}

std::optional<XWaylandWindow::Pointer> XWaylandWindow::QueryPointer() const {
    const CommandResult found = RunCommand({PIXELMOTH_X_POINTER}, environment_);
    std::istringstream words(found.output);
    Pointer pointer;
    if (found.exitCode != 0 || !(words >> pointer.at.x >> pointer.at.y >> pointer.window >> pointer.buttons))
        return std::nullopt;
    return pointer;
}

void XWaylandWindow::WaitForPointerState(const std::function<bool(const Pointer&)>& ready, const std::string& what) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const std::optional<Pointer> pointer = QueryPointer();
        if (pointer && ready(*pointer)) return;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the X server did not " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void XWaylandWindow::WaitForPointer(core::Point screen) {
    WaitForPointerState([&](const Pointer& pointer) { return pointer.at == screen && !id_.empty() && pointer.window == id_; },
                        "put the pointer over the window at " + std::to_string(screen.x) + ", " + std::to_string(screen.y));
}

void XWaylandWindow::TookPress(int button, core::Point screen) {
    if (!ClientRect().Contains(screen)) return;
    const unsigned bit = ButtonBit(button);
    WaitForPointerState([bit](const Pointer& pointer) { return (pointer.buttons & bit) != 0; },
                        "take the press of button " + std::to_string(button));
    held_ |= bit;
}

void XWaylandWindow::TookRelease(int button) {
    const unsigned bit = ButtonBit(button);
    if ((held_ & bit) == 0) return;
    held_ &= ~bit;
    WaitForPointerState([bit](const Pointer& pointer) { return (pointer.buttons & bit) == 0; },
                        "take the release of button " + std::to_string(button));
}

std::string XWaylandWindow::Clipboard() const {
    return RunCommand({"xclip", "-o", "-selection", "clipboard"}, environment_, std::chrono::seconds(5)).output;
}

std::string XWaylandWindow::CopyWithKeys(const std::function<void()>& copyKeys) const {
    return CopyIntoSelection({"sh", "-c", "printf %s \"$0\" | xclip -selection clipboard"}, environment_,
                             [this] { return Clipboard(); }, copyKeys, "clipboard");
}

}  // namespace e2e
