#include "PixelmothSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Where the picker's controls are, from its form description.
constexpr core::Point kEditCentre{88 + 60, 8 + 10};

std::string MakeScratchDirectory() {
    std::string path = (std::filesystem::temp_directory_path() / "pixelmoth-e2e-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    return path;
}

// A stand-in for the desktop's URL opener, first on PATH, that only records how it was called.
void WriteStandInOpener(const std::string& directory, const std::string& record) {
    const std::string path = directory + "/xdg-open";
    {
        std::ofstream script(path);
        script << "#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
    }
    chmod(path.c_str(), 0755);
}

}  // namespace

std::string ProgramPath() {
    const char* other = std::getenv("PIXELMOTH_E2E_PROGRAM");
    return other != nullptr && *other != '\0' ? other : PIXELMOTH_PROGRAM;
}

CommandResult RunToEnd(const Environment& environment) {
    return RunCommand({"/bin/sh", "-c", "exec \"$0\" 2>&1", ProgramPath()}, environment, std::chrono::seconds(10));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

PixelmothSession::PixelmothSession(PrivateDesktop::Options options)
    : desktop_(std::make_unique<PrivateDesktop>(options)),
      user_(desktop_->ProgramEnvironment()),
      scratch_(MakeScratchDirectory()) {
    WriteStandInOpener(scratch_, OpenerRecord());
}

PixelmothSession::~PixelmothSession() {
    program_.reset();
    desktop_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

void PixelmothSession::Start(std::chrono::milliseconds patience) {
    Environment environment = desktop_->ProgramEnvironment();
    const char* path = std::getenv("PATH");
    environment["PATH"] = scratch_ + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    environment["XDG_RUNTIME_DIR"] = scratch_;
    program_ = std::make_unique<Process>(std::vector<std::string>{ProgramPath()}, environment);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (auto g = desktop_->FindWindow(kTitle); g && g->viewable) {
            window_ = g->id;
            return;
        }
        if (program_->WaitFor(std::chrono::milliseconds(0))) throw std::runtime_error("the program ended at start-up");
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the window did not appear");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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
        if (auto g = desktop_->FindWindow(kTitle)) return *g;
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
    while (std::chrono::steady_clock::now() - since < kStill && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const PrivateDesktop::WindowGeometry now = Window();
        if (now.outer != last.outer || now.client != last.client || now.viewable != last.viewable) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
    }
    return last;
}

core::Point PixelmothSession::ToScreen(core::Point client) const {
    const core::Rect c = Window().client;
    return {c.left + client.x, c.top + client.y};
}

void PixelmothSession::Pick(core::Point client) {
    user_.MoveTo(ToScreen(client));
    user_.Press();
    user_.Release();
}

void PixelmothSession::Drag(core::Point from, const std::vector<core::Point>& via, core::Point to) {
    user_.MoveTo(ToScreen(from));
    user_.Press();
    for (core::Point p : via) user_.MoveTo(ToScreen(p));
    user_.MoveTo(ToScreen(to));
    user_.Release();
}

std::string PixelmothSession::Readout() {
    // A text the program never writes, so that a stale clipboard cannot pass for its copy.
    const std::string placeholder = "(nothing copied)";
    user_.FillClipboard(placeholder);
    user_.Click(ToScreen(kEditCentre));
    user_.Key("ctrl+a");
    user_.Key("ctrl+c");
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const std::string text = user_.Clipboard();
        if (text != placeholder && !text.empty()) return text;
        if (std::chrono::steady_clock::now() > deadline) return "(the clipboard kept " + text + ")";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string PixelmothSession::WaitForScreen(
    const std::function<std::string(const Picture&, core::Point clientOrigin)>& check) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const std::string complaint = check(desktop_->Screenshot(), Window().client.TopLeft());
        if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string PixelmothSession::WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin) {
    const Picture area = expected.PictureArea(zoomOrigin);
    // A window manager with a wide frame leaves a client area narrower than the picture area.
    const core::Rect shown = expected.Area().Intersected(core::Rect::FromSize(Window().client.GetSize()));
    return WaitForScreen([&](const Picture& shot, core::Point origin) {
        return CompareArea(shot, origin, area, shown);
    });
}

}  // namespace e2e
