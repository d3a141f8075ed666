#include "PixelmothSession.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "PickerControls.h"
#include "SelectionWait.h"

namespace e2e {

// A variable that is set but empty counts as unset.
std::string ProgramPath(const std::string& built) {
    const char* other = std::getenv("PIXELMOTH_E2E_PROGRAM");
    return other != nullptr && *other != '\0' ? other : built;
}

// The path is passed as $0 instead of being pasted into the script, so it needs no quoting. With
// exec the program takes the shell's place, and the exit code is its own.
CommandResult RunToEnd(const Environment& environment) {
    return RunCommand({"/bin/sh", "-c", "exec \"$0\" 2>&1", ProgramPath()}, environment, std::chrono::seconds(10));
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

PixelmothSession::PixelmothSession(PrivateDesktop::Options options)
    : desktop_(std::make_unique<PrivateDesktop>(options)),
      user_(*desktop_),
      scratch_("pixelmoth-e2e") {
    WriteStandInOpener(scratch_.Path());
}

// The program goes before the desktop; the other way round its display would vanish while it still
// runs.
PixelmothSession::~PixelmothSession() {
    program_.reset();
    desktop_.reset();
}

void PixelmothSession::Start(std::chrono::milliseconds patience, const std::string& program) {
    Start(Environment{}, patience, program);
}

void PixelmothSession::Launch(const Environment& variables, const std::string& program) {
    Environment environment = WithStandInOpener(desktop_->ProgramEnvironment(), scratch_.Path());
    for (const auto& [name, value] : variables) environment[name] = value;
    programEnvironment_ = MergedEnvironment(environment);
    program_ = std::make_unique<Process>(std::vector<std::string>{program}, environment);
}

void PixelmothSession::Start(const Environment& variables, std::chrono::milliseconds patience,
                             const std::string& program) {
    Launch(variables, program);
    WaitForStartedWindow(*program_, [this] {
        const auto g = desktop_->FindWindow(kWindowTitle);
        // A window can carry the title before it is mapped, so the id is kept only once it is
        // viewable.
        if (g && g->viewable) window_ = g->id;
        return g && g->viewable;
    }, patience);
}

// The result is -1 both when nothing was launched and when the program outlives kPatience. The
// request goes to the id that Start stored; Launch alone does not set it.
int PixelmothSession::Close() {
    if (!program_) return -1;
    desktop_->RequestClose(window_);
    return program_->WaitFor(kPatience).value_or(-1);
}

PrivateDesktop::WindowGeometry PixelmothSession::Window() const {
    // While a window manager takes a window in or out of its frame, the window is briefly in
    // neither place.
    constexpr auto kReframing = std::chrono::seconds(2);
    const auto deadline = std::chrono::steady_clock::now() + kReframing;
    for (;;) {
        if (auto g = desktop_->FindWindow(kWindowTitle)) return *g;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the window is gone");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PrivateDesktop::WindowGeometry PixelmothSession::SettledWindow() const {
    // Longer than a window manager takes to answer a placement and the program to follow it.
    constexpr auto kStill = std::chrono::milliseconds(700);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    PrivateDesktop::WindowGeometry last = Window();
    auto since = std::chrono::steady_clock::now();
    // The program gives its window a fixed size (the same least and greatest size); a window
    // manager that frames the window first at another size has not answered the program's
    // request yet, however long that takes on a busy machine.
    auto settled = [&] {
        return last.viewable && last.client.GetSize() == last.minimumSize &&
               std::chrono::steady_clock::now() - since >= kStill;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const PrivateDesktop::WindowGeometry now = Window();
        if (now.outer != last.outer || now.client != last.client || now.viewable != last.viewable ||
            now.minimumSize != last.minimumSize) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
    }
    return last;
}

// With the client area's corner at (108, 130), client point (5, 45) becomes (113, 175). Negative
// points are valid and lie left of or above the client area.
core::Point PixelmothSession::ToScreen(core::Point client) const {
    const core::Rect c = Window().client;
    return {c.left + client.x, c.top + client.y};
}

void PixelmothSession::Pick(core::Point client) {
    user_.MoveTo(ToScreen(client));
    user_.Press();
    user_.Release();
}

// Each point is converted just before its move, so it is relative to where the window is at that
// moment, even if it moves during the drag.
void PixelmothSession::Drag(core::Point from, const std::vector<core::Point>& via, core::Point to) {
    user_.MoveTo(ToScreen(from));
    user_.Press();
    for (core::Point p : via) user_.MoveTo(ToScreen(p));
    user_.MoveTo(ToScreen(to));
    user_.Release();
}

std::string PixelmothSession::Readout() {
    // The keys go to whichever control has the focus, so the edit box is clicked first.
    user_.Click(ToScreen(kEditCentre));
    return CopyWithKeys();
}

std::string PixelmothSession::CopyWithKeys() {
    // A text the program never writes, so that a stale clipboard cannot pass for its copy.
    const std::string placeholder = "(nothing copied)";
    user_.FillClipboard(placeholder);
    user_.Key("ctrl+a");
    user_.Key("ctrl+c");
    return ReadNewSelection([this] { return user_.Clipboard(); }, placeholder, "clipboard");
}

// The check runs at least once, and each round pairs a new screenshot with the client corner
// looked up in that round. An empty result means success.
std::string PixelmothSession::WaitForScreen(
    const std::function<std::string(const Picture&, core::Point clientOrigin)>& check) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const std::string complaint = check(desktop_->Screenshot(), Window().client.TopLeft());
        if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The client size is read once, before the waiting starts, while the corner is read anew for each
// screenshot.
std::string PixelmothSession::WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin) {
    const Picture area = expected.PictureArea(zoomOrigin);
    // A window manager with a wide frame leaves a client area narrower than the picture area.
    const core::Rect shown = expected.Area().Intersected(core::Rect::FromSize(Window().client.GetSize()));
    return WaitForScreen([&](const Picture& shot, core::Point origin) {
        return CompareArea(shot, origin, area, shown);
    });
}

}  // namespace e2e
