#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"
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

// The font a native control is asked to use; the desktop picks the nearest face it has.
struct FontRequest {
    std::string name;
    std::int32_t height = -11;  // negative: character height in pixels
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class MessageIcon { None, Error, Warning, Information };

// What became of a request to open a file or link with the desktop's opener.
enum class ShellOpenResult {
    Started,        // the opener took it
    FileNotFound,   // nothing to open, or no opener to hand it to
    NoAssociation,  // the verb is not one the desktop knows
    Failed,         // the opener could not be started for another reason
};

// What a backend tells the class library about one top-level window. Every call comes on the
// user-interface thread from inside RunEventLoop (or from a call the library made into the backend).
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // Pointer events over the client area, or anywhere while this window holds the capture.
    // Points are client coordinates and may be negative or beyond the client area while captured.
    // `doubleClick` marks the second press of a double click. The library decides from these
    // facts which control hears of the pointer and when.
    virtual void HandleMouseDown(TMouseButton button, TShiftState shift, core::Point client, bool doubleClick) = 0;
    virtual void HandleMouseMove(TShiftState shift, core::Point client) = 0;
    virtual void HandleMouseUp(TMouseButton button, TShiftState shift, core::Point client) = 0;
    // The pointer is no longer over the window's own client surface: it left the window or went
    // over a native child control. Sent whenever that happens, also while the window holds the
    // capture; the library holds it back until the capture ends.
    virtual void HandleMouseLeave() = 0;
    // The system took the capture away on its own (another window took the mouse). Not sent for
    // a ReleaseCapture the library asked for.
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
//
// A backend reports facts and shows what it is given; the rules of the class library (who gets
// the capture, when enter and leave are told, what a message box cancels, which native controls
// go with a window) are decided once, in the library, for every backend.
//
// Ids: a WindowId or ControlId is valid from the call that returned it until the call that
// destroys it. A call given any other id (never issued, or already destroyed) throws
// std::logic_error and changes nothing, on every backend. Two exceptions keep teardown and
// ownerless calls simple: destroying an unknown id does nothing, and calls that say so accept
// window 0 for "no window".
class Backend {
public:
    virtual ~Backend() = default;

    // --- The screen -------------------------------------------------------------------------
    // Size in pixels of the primary display, as the desktop reports it now.
    virtual core::Size PrimaryScreenSize() = 0;
    // Copies what the primary display shows now into `destination`, pixel for pixel from screen
    // point (0, 0), as pixel words (fourth byte unspecified). Pixels of `destination` beyond the
    // screen are left as they were. Throws Exception with a message for the user when the screen
    // cannot be read; the pixels it wrote before are then not taken for a picture of the screen.
    virtual void CaptureScreen(core::ImageView destination) = 0;
    // Asks for capture memory (platform/backend/CaptureMemory.h): memory of the primary display's
    // size now that CaptureScreen fills with nothing copied when `destination` is a view of all
    // of it. Making it is slow (fresh shared memory), so the backend prepares it off the
    // user-interface thread and hands it to `ready` later, on the user-interface thread from
    // inside RunEventLoop, never from inside this call; null when it cannot be had. A backend that
    // has none (the default) never calls `ready`. A backend that goes first drops `ready` uncalled.
    virtual void RequestCaptureMemory(CaptureMemoryReady /*ready*/) {}
    // Capture memory of `screen`, the primary display's size now, where the desktop can hand it
    // out at once because it costs no more than the capture itself (on Wayland the buffer the
    // compositor copies into; on X11 memory of the program's own that the desktop moves into
    // memory shared with the server later); asked before a capture of the whole display onto a
    // bitmap of its size that holds none. Null (the default) where it has none to give now.
    virtual std::unique_ptr<CaptureMemory> CaptureMemoryAtOnce(core::Size /*screen*/) { return nullptr; }

    // --- Top-level windows ------------------------------------------------------------------
    // Creates a hidden window; `events` must outlive it.
    virtual WindowId CreateTopLevel(WindowEvents& events, const WindowStyle& style) = 0;
    // Requires that the window's native controls were destroyed first; the library does so.
    virtual void DestroyTopLevel(WindowId window) = 0;
    // Outer rectangle, frame included, in screen coordinates. Moving keeps the stacking order and
    // does not activate the window.
    virtual void SetOuterRect(WindowId window, core::Rect outer) = 0;
    // Window 0: the frame a new window of the library's usual style would get.
    virtual FrameInsets GetFrameInsets(WindowId window) = 0;
    virtual void SetVisible(WindowId window, bool visible) = 0;
    virtual void SetCaption(WindowId window, const std::string& caption) = 0;
    // The library's retained client surface changed inside `area` (client coordinates); show it.
    // `area` lies inside the surface and is empty only when the surface is. `surface` stays valid
    // and unchanged in size until the next Present or DestroyTopLevel, so a backend may show it
    // from there without a copy; a replaced surface is presented whole before the old one is freed.
    virtual void Present(WindowId window, core::ImageView surface, core::Rect area) = 0;
    virtual void SetPointerShape(WindowId window, TCursor cursor) = 0;

    // --- Mouse capture ----------------------------------------------------------------------
    // From now on every pointer event goes to `window` until ReleaseCapture.
    virtual void SetCapture(WindowId window) = 0;
    // Ends the capture, if any window holds it.
    virtual void ReleaseCapture() = 0;

    // --- Native child controls --------------------------------------------------------------
    virtual ControlId CreateEdit(WindowId parent, core::Rect bounds, const FontRequest& font, bool readOnly) = 0;
    virtual ControlId CreateButton(WindowId parent, core::Rect bounds, const FontRequest& font, const std::string& caption) = 0;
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
    // Shows a modal message box and returns when the user dismissed it. `owner` may be 0. The
    // library has ended any capture before.
    virtual void ShowMessage(WindowId owner, const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Hands `file` to the desktop's opener for `verb`; never through a command interpreter.
    // `parent` may be 0.
    virtual ShellOpenResult ShellOpen(WindowId parent, const std::string& verb, const std::string& file,
                                      const std::string& parameters, const std::string& directory, int showCommand) = 0;
    // Suspends the thread; no events are handled meanwhile.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The backend the class library talks to; set once by the program's entry or a test.
Backend& CurrentBackend();
bool HasCurrentBackend();
void SetCurrentBackend(Backend* backend);
// Changes with every SetCurrentBackend, so that what was asked of one backend is not taken for
// an answer of the next (which may lie at the same address).
std::uint64_t CurrentBackendSetting();

}  // namespace platform
