/*
 * Carries out the platform backend with Win32 calls, turning integer ids into window and control
 * objects and passing requests on to them or to the system. Window ids come from a counter, while
 * a control is filed under the identifier of its child window. `Window` and `Control` throw for an
 * unknown id, but the two destroy calls ignore one. `RunEventLoop` dispatches the thread's
 * messages to the window procedures until `QuitEventLoop` has posted the end.
 */
#include "platform/win32/Win32Desktop.h"

#include <windows.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "platform/win32/NativeControl.h"
#include "platform/win32/ScreenCapture.h"
#include "platform/win32/TopLevelWindow.h"

namespace win32desktop {

namespace {

// Cursors other than the hand and the I-beam become the arrow. These are shared system cursors, so
// nobody destroys the handle.
HCURSOR SystemCursor(TCursor cursor) {
    const char* name = MAKEINTRESOURCEA(32512);  // IDC_ARROW
    if (cursor == crHandPoint) name = MAKEINTRESOURCEA(32649);  // IDC_HAND
    if (cursor == crIBeam) name = MAKEINTRESOURCEA(32513);      // IDC_IBEAM
    return LoadCursorA(nullptr, name);
}

// None gives 0, which adds nothing to the message box flags and shows no icon.
UINT IconFlag(platform::MessageIcon icon) {
    switch (icon) {
        case platform::MessageIcon::Error: return MB_ICONERROR;
        case platform::MessageIcon::Warning: return MB_ICONWARNING;
        case platform::MessageIcon::Information: return MB_ICONINFORMATION;
        case platform::MessageIcon::None: break;
    }
    return 0;
}

// The style of the forms the layer makes, for a form asking about its frame before it has a window.
constexpr DWORD kSingleFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

Win32Desktop::Win32Desktop() : capture_(std::make_unique<ScreenCapture>()) {}

Win32Desktop::~Win32Desktop() {
    // Controls go first: destroying a parent window also destroys its child windows, which would
    // leave the control objects with handles to windows already gone.
    controls_.clear();
    windows_.clear();
}

// The reference holds until `DestroyTopLevel` is called for the id. Id 0 is not handed out and
// throws here, so callers that allow 0 test for it first.
TopLevelWindow& Win32Desktop::Window(platform::WindowId window) const {
    auto it = windows_.find(window);
    if (it == windows_.end()) throw std::logic_error("no window " + std::to_string(window) + " on this desktop");
    return *it->second;
}

NativeControl& Win32Desktop::Control(platform::ControlId control) const {
    auto it = controls_.find(control);
    if (it == controls_.end()) throw std::logic_error("no control " + std::to_string(control) + " on this desktop");
    return *it->second;
}

std::uintptr_t Win32Desktop::SystemHandle(platform::WindowId window) const {
    return reinterpret_cast<std::uintptr_t>(Window(window).Handle());
}

core::Size Win32Desktop::PrimaryScreenSize() { return ScreenCapture::PrimaryScreenSize(); }

void Win32Desktop::CaptureScreen(core::ImageView destination) { capture_->CopyInto(destination); }

platform::WindowId Win32Desktop::CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) {
    // The counter only moves forward, so a destroyed window's id is not given to a later one.
    const platform::WindowId id = nextWindow_++;
    windows_[id] = std::make_unique<TopLevelWindow>(events, style);
    return id;
}

void Win32Desktop::DestroyTopLevel(platform::WindowId window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // The record must not outlive the window; with 0 in it, a later `ReleaseCapture` takes the
    // plain system call.
    if (captureWindow_ == window) captureWindow_ = 0;
    windows_.erase(it);
}

void Win32Desktop::SetOuterRect(platform::WindowId window, core::Rect outer) { Window(window).SetOuterRect(outer); }

platform::FrameInsets Win32Desktop::GetFrameInsets(platform::WindowId window) {
    // Id 0 stands for a form without a window, so the answer is computed from the style instead of
    // measured.
    if (window == 0) return TopLevelWindow::InsetsForStyle(kSingleFrameStyle);
    return Window(window).FrameInsets();
}

void Win32Desktop::SetVisible(platform::WindowId window, bool visible) {
    // SW_SHOWNORMAL also activates the window and restores it from a minimised or maximised state.
    ShowWindow(Window(window).Handle(), visible ? SW_SHOWNORMAL : SW_HIDE);
}

void Win32Desktop::SetCaption(platform::WindowId window, const std::string& caption) {
    SetWindowTextA(Window(window).Handle(), caption.c_str());
}

void Win32Desktop::Present(platform::WindowId window, core::ImageView surface, core::Rect area) {
    Window(window).Present(surface, area);
}

void Win32Desktop::SetPointerShape(platform::WindowId window, TCursor cursor) {
    // Only the handle is stored; the pointer changes with the window's next WM_SETCURSOR.
    Window(window).SetPointerShape(SystemCursor(cursor));
}

void Win32Desktop::SetCapture(platform::WindowId window) {
    // An unknown id throws here, before `captureWindow_` changes.
    Window(window).BeginCapture();
    captureWindow_ = window;
}

void Win32Desktop::ReleaseCapture() {
    // The id is copied and the record cleared first, because `EndCapture` can send messages before
    // it returns. With 0 or an unknown id the count is 0 and the system's capture is released
    // directly.
    const platform::WindowId window = captureWindow_;
    captureWindow_ = 0;
    if (windows_.count(window) != 0) Window(window).EndCapture();
    else ::ReleaseCapture();
}

platform::ControlId Win32Desktop::AddControl(std::unique_ptr<NativeControl> control) {
    // The id is read before the move, which leaves `control` empty. It matches the number in a
    // button's WM_COMMAND, so a click event names the control by the key used here.
    const platform::ControlId id = static_cast<platform::ControlId>(GetDlgCtrlID(control->Handle()));
    controls_[id] = std::move(control);
    return id;
}

platform::ControlId Win32Desktop::CreateEdit(platform::WindowId parent, core::Rect bounds,
                                             const platform::FontRequest& font, bool readOnly) {
    return AddControl(std::make_unique<NativeControl>(NativeControl::Kind::Edit, Window(parent).Handle(),
                                                      nextControl_++, bounds, font, "", readOnly));
}

platform::ControlId Win32Desktop::CreateButton(platform::WindowId parent, core::Rect bounds,
                                               const platform::FontRequest& font, const std::string& caption) {
    // A button has no read-only state, hence the fixed false at the end.
    return AddControl(std::make_unique<NativeControl>(NativeControl::Kind::Button, Window(parent).Handle(),
                                                      nextControl_++, bounds, font, caption, false));
}

// Erasing the entry destroys the object; an unknown id changes nothing.
void Win32Desktop::DestroyControl(platform::ControlId control) { controls_.erase(control); }

void Win32Desktop::SetControlBounds(platform::ControlId control, core::Rect bounds) { Control(control).SetBounds(bounds); }

void Win32Desktop::SetControlText(platform::ControlId control, const std::string& text) { Control(control).SetText(text); }

std::string Win32Desktop::GetControlText(platform::ControlId control) { return Control(control).Text(); }

void Win32Desktop::SetControlVisible(platform::ControlId control, bool visible) {
    ShowWindow(Control(control).Handle(), visible ? SW_SHOW : SW_HIDE);
}

void Win32Desktop::SetControlEnabled(platform::ControlId control, bool enabled) {
    EnableWindow(Control(control).Handle(), enabled);
}

void Win32Desktop::SetControlReadOnly(platform::ControlId control, bool readOnly) {
    Control(control).SetReadOnly(readOnly);
}

void Win32Desktop::SetFocus(platform::ControlId control) { ::SetFocus(Control(control).Handle()); }

void Win32Desktop::RunEventLoop() {
    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on
    // both. TranslateMessage makes the character messages that typing into an edit box needs.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// This only posts the end and returns, so an event handler can call it and still run to its
// finish.
void Win32Desktop::QuitEventLoop() { PostQuitMessage(0); }

void Win32Desktop::ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                               platform::MessageIcon icon) {
    const HWND ownerWindow = owner != 0 ? Window(owner).Handle() : nullptr;
    // The box runs a message loop of its own, so window events can arrive before this call
    // returns. An owner window is disabled meanwhile; with owner 0 no window is.
    MessageBoxA(ownerWindow, text.c_str(), caption.c_str(), MB_OK | IconFlag(icon));
}

platform::ShellOpenResult Win32Desktop::ShellOpen(platform::WindowId parent, const std::string& verb,
                                                  const std::string& file, const std::string& parameters,
                                                  const std::string& directory, int showCommand) {
    const HWND parentWindow = parent != 0 ? Window(parent).Handle() : nullptr;
    // The returned handle is really a number: above 32 means success, anything lower is an error
    // code. For example 2 or 3 gives FileNotFound, 31 gives NoAssociation, and 5, access denied,
    // gives Failed.
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(parentWindow, verb.c_str(), file.c_str(), parameters.c_str(), directory.c_str(), showCommand));
    if (result > 32) return platform::ShellOpenResult::Started;
    switch (result) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return platform::ShellOpenResult::FileNotFound;
        case SE_ERR_NOASSOC: return platform::ShellOpenResult::NoAssociation;
        default: return platform::ShellOpenResult::Failed;
    }
}

// Without the `::` the member would call itself without end. The thread dispatches no messages
// while it sleeps.
void Win32Desktop::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace win32desktop
