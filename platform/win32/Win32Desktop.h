/*
 * Declares the backend that owns the desktop's windows, controls and screen reader and gives its
 * callers integer ids in their place. Both maps hold the objects behind those ids, and the private
 * lookups turn an id back into its object. A window has to exist before controls can be created in
 * it. `SetCapture`, `ReleaseCapture` and `DestroyTopLevel` share one record of the window that was
 * given the capture.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace win32desktop {

// Forward declarations are enough for the `unique_ptr` members below. The complete types are
// needed where the objects are destroyed, which is why constructor and destructor are defined in
// the source file.
class NativeControl;
class ScreenCapture;
class TopLevelWindow;

// The real Windows desktop under the class library. The layer's own names (HDC, HWND,
// GetDesktopWindow, ...) clash with the system's, so this header keeps the system headers out and
// its users see only the backend interface.
class Win32Desktop : public platform::Backend {
public:
    Win32Desktop();
    ~Win32Desktop() override;

    // The system window behind `window`, as an integer, for tests that read it with GDI.
    std::uintptr_t SystemHandle(platform::WindowId window) const;

    core::Size PrimaryScreenSize() override;
    void CaptureScreen(core::ImageView destination) override;

    platform::WindowId CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) override;
    // An unknown id is ignored, so a second call for the same window does no harm.
    void DestroyTopLevel(platform::WindowId window) override;
    void SetOuterRect(platform::WindowId window, core::Rect outer) override;
    // Takes 0 for a form that has no window yet.
    platform::FrameInsets GetFrameInsets(platform::WindowId window) override;
    void SetVisible(platform::WindowId window, bool visible) override;
    void SetCaption(platform::WindowId window, const std::string& caption) override;
    void Present(platform::WindowId window, core::ImageView surface, core::Rect area) override;
    void SetPointerShape(platform::WindowId window, TCursor cursor) override;

    void SetCapture(platform::WindowId window) override;
    // Takes no id, since the window of the last `SetCapture` is on record.
    void ReleaseCapture() override;

    // The parent must be a living window of this desktop, otherwise std::logic_error is thrown.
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
    void SetFocus(platform::ControlId control) override;

    // Blocks until `QuitEventLoop` is called or fetching a message fails.
    void RunEventLoop() override;
    void QuitEventLoop() override;
    // Returns once the user has closed the box; owner 0 means no owner window.
    void ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                     platform::MessageIcon icon) override;
    // `showCommand` is a system SW_ value and is passed on unchanged.
    platform::ShellOpenResult ShellOpen(platform::WindowId parent, const std::string& verb, const std::string& file,
                                        const std::string& parameters, const std::string& directory,
                                        int showCommand) override;
    void Sleep(std::uint32_t milliseconds) override;

private:
    TopLevelWindow& Window(platform::WindowId window) const;
    NativeControl& Control(platform::ControlId control) const;
    // Takes over the control and returns the id it is filed under.
    platform::ControlId AddControl(std::unique_ptr<NativeControl> control);

    // Each window object sits behind a pointer because the system window keeps its address; the
    // object must not move while it lives.
    std::map<platform::WindowId, std::unique_ptr<TopLevelWindow>> windows_;
    std::map<platform::ControlId, std::unique_ptr<NativeControl>> controls_;
    std::unique_ptr<ScreenCapture> capture_;
    // Starts at 1 so that 0 stays free for "no window", as `GetFrameInsets`, `ShowMessage`,
    // `ShellOpen` and `captureWindow_` use it.
    platform::WindowId nextWindow_ = 1;
    // Child window identifiers travel in 16 bits of WM_COMMAND.
    platform::ControlId nextControl_ = 100;
    // The window last passed to `SetCapture`; back to 0 once the capture is released or that
    // window is destroyed.
    platform::WindowId captureWindow_ = 0;
};

}  // namespace win32desktop
