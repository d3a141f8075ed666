/*
 * Runs the program under test on a private KWin and translates between the program's pixels, which
 * callers use, and the device pixels KWinDesktop works in. The two differ only through XWayland on
 * a scaled output, where Factor() is the scale. Starting the program waits for its window and
 * records origin_, which ClientRect() builds on and Screenshot() uses to lay the window's own
 * pixels over the screen. Through XWayland, pointer actions are also followed up on xWindow_.
 */
#include "KWinPickerDesktop.h"

#include <signal.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "DesktopPicture.h"
#include "Patience.h"
#include "ui/WindowLayout.h"

namespace e2e {

namespace {

template <typename Ready>
void WaitUntil(const Ready& ready, const std::string& what) {
    // The condition is tested before the clock, so one already met returns without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

}  // namespace

KWinPickerDesktop::KWinPickerDesktop(KWinDesktop::Options options) : options_(options), desktop_(options) {
    WriteStandInOpener(scratch_.Path());
    Settle();
}

KWinPickerDesktop::~KWinPickerDesktop() {
    // Done while desktop_ still runs: members are destroyed only after this body.
    if (program_) program_->Stop();
}

core::Size KWinPickerDesktop::ScreenSize() const {
    const core::Size device = desktop_.ScreenSize();
    return {device.width / Factor(), device.height / Factor()};
}

Picture KWinPickerDesktop::ShowPicture(const Picture& picture) {
    // Through XWayland on a scaled output each X pixel covers Factor() x Factor() device pixels.
    const int factor = Factor();
    // At factor 2, device pixels (6,4) to (7,5) all take picture pixel (3,2).
    Picture device(picture.width * factor, picture.height * factor);
    for (std::int32_t y = 0; y < device.height; ++y)
        for (std::int32_t x = 0; x < device.width; ++x) device.Set(x, y, picture.At(x / factor, y / factor));
    desktop_.SetPicture(device);
    return picture;
}

Environment KWinPickerDesktop::ProgramEnvironment() const {
    Environment environment = WithStandInOpener(desktop_.ClientEnvironment(), scratch_.Path());
    if (options_.xwayland) {
        // Only one display is left set in either case, so the program cannot connect through the
        // other.
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["WAYLAND_DISPLAY"] = "";
    } else {
        environment["DISPLAY"] = "";
    }
    return environment;
}

void KWinPickerDesktop::StartProgram() {
    program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, ProgramEnvironment());
    if (options_.xwayland) {
        WaitUntil([this] { return !ClientRect().IsEmpty(); }, "the X11 window did not appear");
        return;
    }
    WaitUntil([&] {
        const auto found = FindWaylandWindow();
        // Kept because ClientRect() does not search again on Wayland; it returns this origin with
        // the computed window size.
        if (found) origin_ = *found;
        return found.has_value();
    }, "the window did not appear");
}

std::optional<core::Point> KWinPickerDesktop::FindWaylandWindow() const {
    return FindProgramWindow(desktop_.Screenshot(), window_layout::WindowSize(ScreenSize()).width);
}

int KWinPickerDesktop::CloseProgram() {
    if (!program_) return -1;
    // The program closes its main window on SIGTERM as its close box does.
    program_->Signal(SIGTERM);
    // -1 stands both for a program never started and for one still running after kPatience.
    return program_->WaitFor(kPatience).value_or(-1);
}

core::Rect KWinPickerDesktop::ClientRect() {
    if (!options_.xwayland) return core::Rect::FromPointSize(origin_, window_layout::WindowSize(ScreenSize()));
    const core::Rect window = xWindow_.ClientRect();
    // Refreshed at every call, so origin_ follows the X window; with no window it keeps its last
    // value.
    if (!window.IsEmpty()) origin_ = window.TopLeft();
    return window;
}

void KWinPickerDesktop::MoveTo(core::Point screen) {
    // Through XWayland at scale 2, (100,50) goes out as device position (200,100).
    desktop_.Input().MoveTo({screen.x * Factor(), screen.y * Factor()});
    pointer_ = screen;
    // Away from the X window the X server is not told where the pointer went.
    if (options_.xwayland && ClientRect().Contains(screen)) xWindow_.WaitForPointer(screen);
}

void KWinPickerDesktop::Press(int button) {
    desktop_.Input().Press(button);
    // pointer_ is the target of the last MoveTo; Settle() does not change it.
    if (options_.xwayland) xWindow_.TookPress(button, pointer_);
}

void KWinPickerDesktop::Release(int button) {
    desktop_.Input().Release(button);
    if (options_.xwayland) xWindow_.TookRelease(button);
}

void KWinPickerDesktop::Settle() {
    const core::Size device = desktop_.ScreenSize();
    // The last whole logical pixel: a 2048-wide output at scale 2 gives 2046, logical 1023. This
    // takes options_.scale, not Factor(), as device pixels are sent on Wayland too.
    desktop_.Input().MoveTo({device.width - options_.scale, device.height - options_.scale});
}

std::string KWinPickerDesktop::CopyFocusedText() { return desktop_.CopyFocusedText(options_.xwayland); }

Picture KWinPickerDesktop::Screenshot() {
    Picture shot = desktop_.Screenshot();
    const int factor = Factor();
    if (factor == 1) return shot;
    Picture screen(shot.width / factor, shot.height / factor);
    for (std::int32_t y = 0; y < screen.height; ++y)
        for (std::int32_t x = 0; x < screen.width; ++x) screen.Set(x, y, shot.At(x * factor, y * factor));
    if (ClientRect().IsEmpty()) return screen;
    const std::optional<Picture> own = xWindow_.Pixels();
    if (!own) return screen;
    const Picture& pixels = *own;
    for (std::int32_t y = 0; y < pixels.height; ++y)
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            const core::Point at{origin_.x + x, origin_.y + y};
            // Parts of the window beyond the screen's edges are skipped.
            if (at.x >= 0 && at.y >= 0 && at.x < screen.width && at.y < screen.height) screen.Set(at.x, at.y, pixels.At(x, y));
        }
    return screen;
}

std::vector<DesktopCase> KWinDesktops() {
    auto kwin = [](int scale, bool xwayland) {
        // Captures by copy, since the factory outlives this call; KWin starts only when the
        // factory is run. The mode grows with the scale, so the logical size stays 1024 x 768.
        return [=] {
            return std::make_unique<KWinPickerDesktop>(
                KWinDesktop::Options{.mode = {1024 * scale, 768 * scale}, .scale = scale, .xwayland = xwayland, .centred = true});
        };
    };
    return {{"Scale1", kwin(1, false)},
            {"Scale2", kwin(2, false)},
            {"XWaylandScale1", kwin(1, true)},
            {"XWaylandScale2", kwin(2, true)}};
}

}  // namespace e2e
