#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

namespace sim {

// A whole desktop in memory: a primary display of any size showing a desktop picture, the
// program's windows composited onto it with a frame of fixed metrics, a pointer driven by the
// test, a clock that only Sleep and the test move, and records of message boxes and shell calls.
class SimDesktop : public platform::Backend {
public:
    static constexpr platform::FrameInsets kFrame{4, 23, 4, 4};
    static constexpr std::uint32_t kDoubleClickMs = 500;
    static constexpr std::uint32_t kFrameColor = 0x00204080;  // pixel word of the frame and caption
    static constexpr std::uint32_t kDesktopColor = 0x00336699;  // pixel word of the unpainted background

    struct MessageBoxRecord {
        platform::WindowId owner;
        std::string text;
        std::string caption;
        platform::MessageIcon icon;
    };
    struct ShellCall {
        platform::WindowId parent;
        std::string verb;
        std::string file;
        std::string parameters;
        std::string directory;
        int showCommand;
    };
    struct Window {
        platform::WindowEvents* events = nullptr;
        platform::WindowStyle style;
        core::Rect outer;
        bool visible = false;
        // What the window shows: its own copy of what the library presented, as a real desktop keeps.
        core::Size shownSize;
        std::vector<std::uint32_t> shown;
        core::Rect pendingPaint;
    };
    struct Control {
        enum class Kind { Edit, Button } kind;
        platform::WindowId parent = 0;
        core::Rect bounds;
        std::string text;
        bool visible = true;
        bool enabled = true;
        bool readOnly = false;
        platform::FontRequest font;
    };

    explicit SimDesktop(core::Size screen = {1024, 768});

    // --- What the test sets up --------------------------------------------------------------
    void SetScreenSize(core::Size size);
    // Fills the desktop picture; `pixel(x, y)` gives the pixel word at each screen point.
    void PaintDesktop(const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixel);
    // Code to run inside RunEventLoop, as the user's session.
    void SetSession(std::function<void()> session) { session_ = std::move(session); }
    // The next capture raises this error instead of copying the screen.
    void FailNextCapture(std::string message) { captureFailure_ = std::move(message); }

    // --- What the user does -----------------------------------------------------------------
    void MoveMouse(core::Point screen);
    void Press(TMouseButton button);
    void Release(TMouseButton button);
    void Click(TMouseButton button = mbLeft) { Press(button); Release(button); }
    void AdvanceClock(std::uint32_t ms) { clockMs_ += ms; }
    // The user drags the window by its caption to a new outer top-left corner.
    void MoveWindowByUser(platform::WindowId window, core::Point outerTopLeft);
    // The user asks the window to close (its close box).
    void CloseWindow(platform::WindowId window);
    // The user clicks a native button with the keyboard (space while it has the focus).
    void PressButtonWithKeyboard(platform::ControlId button);

    // --- What the test reads ----------------------------------------------------------------
    const Window* FindWindow(platform::WindowId id) const;
    const Control* FindControl(platform::ControlId id) const;
    platform::ControlId FocusedControl() const { return focus_; }
    platform::WindowId CaptureWindow() const { return capture_; }
    std::uint64_t Clock() const { return clockMs_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
    const std::vector<ShellCall>& ShellCalls() const { return shellCalls_; }
    // Every outer rectangle a window was given, in order.
    const std::vector<core::Rect>& WindowMoves() const { return moves_; }
    // What the display shows now: desktop and visible windows.
    std::vector<std::uint32_t> ComposeScreen() const;
    // Client point of a window to screen point.
    core::Point ClientToScreen(platform::WindowId window, core::Point client) const;
    int PaintRequestCount() const { return paintRequests_; }
    // Delivers the paint requests collected while an event was handled, as a real system does
    // once the handler has returned. Every injected event ends with it.
    void DeliverPendingPaints();

    // --- platform::Backend --------------------------------------------------------------------
    core::Size PrimaryScreenSize() override { return screen_; }
    void CaptureScreen(core::ImageView destination) override;
    platform::WindowId CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) override;
    void DestroyTopLevel(platform::WindowId window) override;
    void SetOuterRect(platform::WindowId window, core::Rect outer) override;
    platform::FrameInsets GetFrameInsets(platform::WindowId window) override {
        if (window != 0) WindowAt(window);
        return kFrame;
    }
    void SetVisible(platform::WindowId window, bool visible) override;
    void SetCaption(platform::WindowId window, const std::string& caption) override;
    void Present(platform::WindowId window, core::ImageView surface, core::Rect area) override;
    void SetPointerShape(platform::WindowId window, TCursor) override { WindowAt(window); }
    void SetCapture(platform::WindowId window) override {
        WindowAt(window);
        capture_ = window;
    }
    void ReleaseCapture() override { capture_ = 0; }
    platform::ControlId CreateEdit(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font,
                                   bool readOnly) override;
    platform::ControlId CreateButton(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font,
                                     const std::string& caption) override;
    void DestroyControl(platform::ControlId control) override;
    void SetControlBounds(platform::ControlId control, core::Rect bounds) override;
    void SetControlText(platform::ControlId control, const std::string& text) override;
    std::string GetControlText(platform::ControlId control) override;
    void SetControlVisible(platform::ControlId control, bool visible) override;
    void SetControlEnabled(platform::ControlId control, bool enabled) override;
    void SetControlReadOnly(platform::ControlId control, bool readOnly) override;
    void SetFocus(platform::ControlId control) override {
        ControlAt(control);
        focus_ = control;
    }
    void RunEventLoop() override;
    void QuitEventLoop() override { quit_ = true; }
    void ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                     platform::MessageIcon icon) override;
    platform::ShellOpenResult ShellOpen(platform::WindowId parent, const std::string& verb, const std::string& file,
                                        const std::string& parameters, const std::string& directory,
                                        int showCommand) override;
    void Sleep(std::uint32_t milliseconds) override { clockMs_ += milliseconds; }

    bool QuitRequested() const { return quit_; }

private:
    // The window or control behind an id; an id the desktop does not know throws std::logic_error.
    Window& WindowAt(platform::WindowId id);
    Control& ControlAt(platform::ControlId id);
    core::Rect ClientOnScreen(const Window& w) const;
    core::Rect VisibleClient(const Window& w) const;
    // The window and client point under a screen point, ignoring capture.
    struct Hit {
        platform::WindowId window = 0;
        platform::ControlId control = 0;
        core::Point client;
        bool onSurface = false;
    };
    Hit HitTest(core::Point screen) const;
    void Invalidate(platform::WindowId id, core::Rect clientArea);
    template <class F>
    void Dispatch(F&& deliver);
    TShiftState Shift() const;
    std::vector<std::uint32_t> PlainDesktop() const;

    core::Size screen_;
    // Empty while the background is plain kDesktopColor.
    std::vector<std::uint32_t> desktop_;
    std::map<platform::WindowId, Window> windows_;
    std::map<platform::ControlId, Control> controls_;
    std::uint32_t nextId_ = 1;
    core::Point pointer_;
    bool left_ = false, right_ = false, middle_ = false;
    platform::WindowId capture_ = 0;
    platform::WindowId hoverWindow_ = 0;
    platform::ControlId pressedButton_ = 0;
    platform::ControlId focus_ = 0;
    std::uint64_t clockMs_ = 0;
    std::optional<std::uint64_t> lastLeftPressMs_;
    core::Point lastLeftPressAt_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::vector<ShellCall> shellCalls_;
    std::vector<core::Rect> moves_;
    std::function<void()> session_;
    std::optional<std::string> captureFailure_;
    bool quit_ = false;
    int dispatchDepth_ = 0;
    int paintRequests_ = 0;
};

}  // namespace sim
