#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/base/Types.h"

namespace platform {

using WindowId = std::uint32_t;   // 0 is "no window"
using ControlId = std::uint32_t;  // 0 is "no control"

// Distance from the outer edges of a top-level window to its client area.
struct FrameInsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend constexpr bool operator==(FrameInsets, FrameInsets) = default;
};

struct WindowStyle {
    std::string caption;
    bool resizable = false;
    bool minimizeBox = true;
    bool maximizeBox = false;
    // 32 x 32 top-down pixel words, empty for none.
    std::vector<std::uint32_t> icon32;
};

struct FontSpec {
    std::string name;
    std::int32_t height = -11;  // negative: character height in pixels
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class MessageIcon { None, Error, Warning, Information };

// What a backend tells the class library about one top-level window. Every call comes on the
// user-interface thread from inside RunEventLoop (or from a call the library made into the backend).
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // Pointer events over the client area, or anywhere while this window holds the capture.
    // Points are client coordinates and may be negative or beyond the client area while captured.
    // `doubleClick` marks the second press of a double click.
    virtual void HandleMouseDown(TMouseButton button, TShiftState shift, core::Point client, bool doubleClick) = 0;
    virtual void HandleMouseMove(TShiftState shift, core::Point client) = 0;
    virtual void HandleMouseUp(TMouseButton button, TShiftState shift, core::Point client) = 0;
    // The pointer is no longer over the window's own client surface (it left the window or went
    // over a native child control). Not sent while the window holds the capture.
    virtual void HandleMouseLeave() = 0;
    // The system took the capture away (another window, a message box).
    virtual void HandleCaptureLost() = 0;

    // Part of the client area needs drawing: the library redraws its retained surface there and
    // presents it. `area` is in client coordinates.
    virtual void HandlePaintRequest(core::Rect area) = 0;
    // The user asked to close the window (close box, system menu, keyboard).
    virtual void HandleCloseRequest() = 0;
    // A native button was clicked, by mouse or keyboard.
    virtual void HandleButtonClick(ControlId button) = 0;
    // The window became active.
    virtual void HandleActivate() = 0;
    // The backend learned the real frame of the window (window managers add it late).
    virtual void HandleFrameChanged() = 0;
    // The user (or the window manager) moved the window to `outerTopLeft`, frame included, in
    // screen coordinates. Not sent for the moves the library asks for itself.
    virtual void HandleMoved(core::Point outerTopLeft) = 0;
};

// The desktop under the class library: the real one (Qt on X11, Win32) or a simulated one.
// Everything is called on the user-interface thread only.
class Backend {
public:
    virtual ~Backend() = default;

    // --- The screen -------------------------------------------------------------------------
    // Size in pixels of the primary display, as the desktop reports it now.
    virtual core::Size PrimaryScreenSize() = 0;
    // Copies what the primary display shows now into `destination`, pixel for pixel from screen
    // point (0, 0), as pixel words (fourth byte unspecified). Pixels of `destination` beyond the
    // screen are left as they were.
    virtual void CaptureScreen(core::ImageView destination) = 0;

    // --- Top-level windows ------------------------------------------------------------------
    // Creates a hidden window; `events` must outlive it.
    virtual WindowId CreateTopLevel(WindowEvents& events, const WindowStyle& style) = 0;
    virtual void DestroyTopLevel(WindowId window) = 0;
    // Outer rectangle, frame included, in screen coordinates. Moving keeps the stacking order and
    // does not activate the window.
    virtual void SetOuterRect(WindowId window, core::Rect outer) = 0;
    virtual FrameInsets GetFrameInsets(WindowId window) = 0;
    virtual void SetVisible(WindowId window, bool visible) = 0;
    virtual void SetCaption(WindowId window, const std::string& caption) = 0;
    // The library's retained client surface changed inside `area` (client coordinates); show it.
    // `surface` stays valid and unchanged in size until the next Present or DestroyTopLevel, so a
    // backend may show it from there without a copy; a replaced surface is presented (with an
    // empty area if nothing needs showing yet) before the old one is freed.
    virtual void Present(WindowId window, core::ImageView surface, core::Rect area) = 0;
    virtual void SetPointerShape(WindowId window, TCursor cursor) = 0;

    // --- Mouse capture ----------------------------------------------------------------------
    // From now on every pointer event goes to `window` until ReleaseCapture.
    virtual void SetCapture(WindowId window) = 0;
    virtual void ReleaseCapture() = 0;

    // --- Native child controls --------------------------------------------------------------
    virtual ControlId CreateEdit(WindowId parent, core::Rect bounds, const FontSpec& font, bool readOnly) = 0;
    virtual ControlId CreateButton(WindowId parent, core::Rect bounds, const FontSpec& font, const std::string& caption) = 0;
    virtual void DestroyControl(ControlId control) = 0;
    // Bounds in the parent's client coordinates.
    virtual void SetControlBounds(ControlId control, core::Rect bounds) = 0;
    virtual void SetControlText(ControlId control, const std::string& text) = 0;
    virtual std::string GetControlText(ControlId control) = 0;
    virtual void SetControlVisible(ControlId control, bool visible) = 0;
    virtual void SetControlEnabled(ControlId control, bool enabled) = 0;
    virtual void SetControlReadOnly(ControlId control, bool readOnly) = 0;
    virtual void SetFocus(ControlId control) = 0;

    // --- Services ---------------------------------------------------------------------------
    // Runs until QuitEventLoop is called from inside it.
    virtual void RunEventLoop() = 0;
    virtual void QuitEventLoop() = 0;
    // Shows a modal message box and returns when the user dismissed it.
    virtual void ShowMessage(WindowId owner, const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Hands `file` to the desktop's opener for `verb`; never through a command interpreter.
    // Returns a value greater than 32 on success, as the shell call reports it.
    virtual std::intptr_t ShellOpen(WindowId parent, const std::string& verb, const std::string& file,
                                    const std::string& parameters, const std::string& directory, int showCommand) = 0;
    // Suspends the thread; no events are handled meanwhile.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The backend the class library talks to; set once by the program's entry or a test.
Backend& CurrentBackend();
bool HasCurrentBackend();
void SetCurrentBackend(Backend* backend);

}  // namespace platform
