#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

namespace qtdesktop {

// The real desktop: X11 or Wayland through Qt 6 Widgets, in device pixels. The class
// library draws everything in memory; this backend shows each form's surface in a top-level
// window, hosts the native edit boxes and buttons, delivers input, captures the primary display,
// shows message boxes and hands links to the desktop's opener.
//
// This header names no toolkit type, so the program's entry can build the backend without
// seeing Qt or X11.
class QtDesktop final : public platform::Backend {
public:
    enum class CaptureMethod { Fastest, ToolkitGrab };

    // Builds the toolkit's application object, one per process. Before that it turns the
    // toolkit's high-DPI scaling off, so one window pixel is one screen pixel, and chooses the
    // first display that answers: Wayland in a Wayland session, then X11, or those the environment
    // names.
    // Throws DisplayUnavailable (platform/qt/DesktopChoice.h) when no display it was given can be
    // reached or show the picker. `toolkitArguments` are the toolkit's own command-line options
    // (-style, -platform ...), handed to it as they are.
    explicit QtDesktop(CaptureMethod capture = CaptureMethod::Fastest, std::vector<std::string> toolkitArguments = {});
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    // True when screen captures go through shared memory rather than the toolkit's grab.
    bool CapturesThroughSharedMemory() const;
    // True when the snapshot lent the X11 capture memory lives in memory shared with the server,
    // so that a capture of the whole screen into it is one XShmGetImage.
    bool CapturesStraightIntoSnapshot() const;

    core::Size PrimaryScreenSize() override;
    void CaptureScreen(core::ImageView destination) override;
    // On Wayland the screen copy's buffer. On X11 with shared memory a screen-sized segment that
    // moves into memory shared with the server on a thread of its own after the first paint
    // (platform/qt/x11/CaptureSegment.h). Elsewhere none.
    std::unique_ptr<platform::CaptureMemory> CaptureMemoryAtOnce(core::Size screen) override;

    platform::WindowId CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) override;
    void DestroyTopLevel(platform::WindowId window) override;
    void SetOuterRect(platform::WindowId window, core::Rect outer) override;
    platform::FrameInsets GetFrameInsets(platform::WindowId window) override;
    void SetVisible(platform::WindowId window, bool visible) override;
    void SetCaption(platform::WindowId window, const std::string& caption) override;
    void Present(platform::WindowId window, core::ImageView surface, core::Rect area) override;
    void SetPointerShape(platform::WindowId window, TCursor cursor) override;

    void SetCapture(platform::WindowId window) override;
    void ReleaseCapture() override;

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

    void RunEventLoop() override;
    void QuitEventLoop() override;
    void ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                     platform::MessageIcon icon) override;
    platform::ShellOpenResult ShellOpen(platform::WindowId parent, const std::string& verb, const std::string& file,
                                        const std::string& parameters, const std::string& directory,
                                        int showCommand) override;
    void Sleep(std::uint32_t milliseconds) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtdesktop
