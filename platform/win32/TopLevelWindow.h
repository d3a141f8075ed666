#pragma once

#include <windows.h>

#include <memory>

#include <string>

#include "platform/backend/Backend.h"
#include "platform/win32/DibSection.h"

namespace win32desktop {

// One top-level system window of the class library. Its client area shows a retained copy of the
// library's surface (a 32-bit bottom-up DIB section), so a system repaint never waits for the
// library; it turns the system's pointer, paint, close, activation and capture messages into the
// library's events.
class TopLevelWindow {
public:
    TopLevelWindow(platform::WindowEvents& events, const platform::WindowStyle& style);
    ~TopLevelWindow();
    TopLevelWindow(const TopLevelWindow&) = delete;
    TopLevelWindow& operator=(const TopLevelWindow&) = delete;

    HWND Handle() const { return window_; }
    void Present(core::ImageView surface, core::Rect area);
    void SetPointerShape(HCURSOR cursor) { cursor_ = cursor; }
    void SetOuterRect(core::Rect outer);
    platform::FrameInsets FrameInsets() const;
    // While the window holds the capture, a loss the library did not ask for ends its drag.
    void BeginCapture();
    void EndCapture();

    // The insets a window of this style would have, for a form that has no window yet.
    static platform::FrameInsets InsetsForStyle(DWORD style);
    static DWORD StyleOf(const platform::WindowStyle& style);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void MouseButton(UINT message, WPARAM wParam, LPARAM lParam);
    void MouseMove(WPARAM wParam, LPARAM lParam);
    void TrackLeave();
    void Activate(WPARAM wParam, LPARAM lParam);
    void Moved(const WINDOWPOS& position);

    platform::WindowEvents& events_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HCURSOR cursor_ = nullptr;
    // The retained copy of what the library presented.
    std::unique_ptr<DibSection> image_;
    bool trackingLeave_ = false;
    bool holdingCapture_ = false;
    bool releasingCapture_ = false;
    bool placing_ = false;  // inside SetOuterRect
    // The library hears of nothing while the window is being destroyed.
    bool destroying_ = false;
    HWND focusBeforeDeactivation_ = nullptr;
};

}  // namespace win32desktop
