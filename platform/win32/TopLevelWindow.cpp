/*
 * Turns the messages of one system window into calls on a `WindowEvents` object and keeps a DIB
 * section copy of the presented pixels for repainting. The constructor stores `this` in the
 * window's user data; `Procedure` reads it back and hands the message to `Handle`, which answers
 * it or passes it to the system's default handling. `Present` writes into the copy and straight
 * onto the screen, and `Paint` blits from the same copy. The flags `placing_`, `holdingCapture_`
 * and `releasingCapture_` separate messages caused by the object's own calls from those that come
 * from outside.
 */
#include "platform/win32/TopLevelWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/win32/IconFromPixels.h"

namespace win32desktop {

namespace {

constexpr const char* kClassName = "PixelmothForm";

// The static's initialiser runs once, so the procedure of the first call is the one the class
// keeps. A failed registration is remembered too, and later calls throw again without another try.
void RegisterWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Without CS_DBLCLKS the system sends no double-click messages, and the second press
        // arrives as a plain button-down.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        // The program's icon, where the program file carries one, for the task bar and task switcher.
        windowClass.hIcon = LoadIconA(windowClass.hInstance, "MAINICON");
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        windowClass.lpszClassName = kClassName;
        return RegisterClassExA(&windowClass) != 0;
    }();
    if (!registered) throw std::runtime_error("The window class could not be registered");
}

// The message's key word carries Shift, Ctrl and the buttons but not Alt, so Alt is read from the
// key state, where a negative value means the key is down. For example 0x0005 is MK_LBUTTON with
// MK_SHIFT and gives ssShift and ssLeft.
TShiftState ShiftOf(WPARAM keys) {
    TShiftState shift;
    if (keys & MK_SHIFT) shift << ssShift;
    if (keys & MK_CONTROL) shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift << ssAlt;
    if (keys & MK_LBUTTON) shift << ssLeft;
    if (keys & MK_RBUTTON) shift << ssRight;
    if (keys & MK_MBUTTON) shift << ssMiddle;
    return shift;
}

// Client coordinates arrive as signed 16-bit values; while captured they may be negative.
core::Point PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

// WS_VISIBLE is not among the bits, so a new window stays hidden until it is shown.
// WS_CLIPCHILDREN keeps the blits of `Paint` and `Present` from drawing over child controls.
DWORD TopLevelWindow::StyleOf(const platform::WindowStyle& style) {
    DWORD bits = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (style.resizable) bits |= WS_THICKFRAME;
    if (style.minimizeBox) bits |= WS_MINIMIZEBOX;
    if (style.maximizeBox) bits |= WS_MAXIMIZEBOX;
    return bits;
}

// Grows an empty client rectangle at the origin to its outer rectangle. Left and top come out
// negative and are negated: {-8, -31, 8, 8} becomes insets of 8, 31, 8 and 8.
platform::FrameInsets TopLevelWindow::InsetsForStyle(DWORD style) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return {-r.left, -r.top, r.right, r.bottom};
}

TopLevelWindow::TopLevelWindow(platform::WindowEvents& events, const platform::WindowStyle& style) : events_(events) {
    RegisterWindowClass(&Procedure);
    cursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    window_ = CreateWindowExA(0, kClassName, style.caption.c_str(), StyleOf(style), CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (window_ == nullptr) throw std::runtime_error("The window could not be created");
    // Messages of the creation itself find no window object yet and get the system's handling.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The window only refers to the icon it is given, so the handle stays in `icon_` until the
    // destructor. A null result leaves the window with the icon of its class.
    icon_ = IconFromPixels(style.icon32);
    if (icon_ != nullptr) {
        SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
}

TopLevelWindow::~TopLevelWindow() {
    // DestroyWindow sends messages to `Procedure` before it returns. The flag must be up by then,
    // or they would reach `events_` in the middle of the destruction.
    destroying_ = true;
    DestroyWindow(window_);
    // The icon goes after the window that was using it.
    if (icon_ != nullptr) DestroyIcon(icon_);
    image_.reset();
}

LRESULT CALLBACK TopLevelWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TopLevelWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || self->destroying_) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

// A case that returns settles the message here; one that breaks goes on to DefWindowProcA at the
// end.
LRESULT TopLevelWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // The library fills every area it is asked to paint.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            MouseButton(message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            MouseMove(wParam, lParam);
            return 0;
        case WM_MOUSELEAVE:
            // The system's leave tracking ends with this message, so the flag drops and the next
            // mouse move asks for it again.
            trackingLeave_ = false;
            events_.HandleMouseLeave();
            return 0;
        case WM_CAPTURECHANGED:
            // `lParam` names the window that gains the capture; if that is this window, nothing is
            // lost. `holdingCapture_` drops before the event goes out, so a handler that calls
            // back finds the capture already given up.
            if (holdingCapture_ && reinterpret_cast<HWND>(lParam) != window_) {
                holdingCapture_ = false;
                if (!releasingCapture_) events_.HandleCaptureLost();
            }
            return 0;
        case WM_SETCURSOR:
            // Over the frame or a child control the default handling chooses the pointer, such as
            // the resize arrows on a border.
            if (reinterpret_cast<HWND>(wParam) == window_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(cursor_);
                return TRUE;
            }
            break;
        case WM_COMMAND:
            // A non-zero `lParam` means a control sent the command; menus and accelerators send
            // zero. The low word is the button's child window identifier.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                events_.HandleButtonClick(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
            // A read-only edit box keeps the window colour, as the library's edit box has.
            if (SendMessageA(reinterpret_cast<HWND>(lParam), WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
                auto dc = reinterpret_cast<HDC>(wParam);
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                // The system owns this brush, so nobody has to delete it after the message.
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        case WM_WINDOWPOSCHANGED:
            // The message still goes on to the default handling, which derives WM_SIZE and WM_MOVE
            // from it.
            Moved(*reinterpret_cast<const WINDOWPOS*>(lParam));
            break;
        case WM_ACTIVATE:
            Activate(wParam, lParam);
            return 0;
        case WM_CLOSE:
            // The default handling would destroy the window at once. Here the request is only
            // passed on, and the window lives until this object is destroyed.
            events_.HandleCloseRequest();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

void TopLevelWindow::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    const RECT r = paint.rcPaint;
    // The event comes before the blit, so pixels that a handler presents during it are already in
    // the copy that is drawn. Before the first `Present` there is no copy and nothing is drawn,
    // but BeginPaint still validates the area; otherwise WM_PAINT would keep coming.
    events_.HandlePaintRequest(core::Rect::FromLTRB(r.left, r.top, r.right, r.bottom));
    if (image_) BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, image_->DC(), r.left, r.top, SRCCOPY);
    EndPaint(window_, &paint);
}

// The last argument of `HandleMouseDown` marks a double click. A double click therefore arrives as
// down with false, up, down with true, up.
void TopLevelWindow::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
    const core::Point p = PointOf(lParam);
    const TShiftState shift = ShiftOf(wParam);
    switch (message) {
        case WM_LBUTTONDOWN: events_.HandleMouseDown(mbLeft, shift, p, false); break;
        case WM_LBUTTONDBLCLK: events_.HandleMouseDown(mbLeft, shift, p, true); break;
        case WM_RBUTTONDOWN: events_.HandleMouseDown(mbRight, shift, p, false); break;
        case WM_RBUTTONDBLCLK: events_.HandleMouseDown(mbRight, shift, p, true); break;
        case WM_MBUTTONDOWN: events_.HandleMouseDown(mbMiddle, shift, p, false); break;
        case WM_MBUTTONDBLCLK: events_.HandleMouseDown(mbMiddle, shift, p, true); break;
        case WM_LBUTTONUP: events_.HandleMouseUp(mbLeft, shift, p); break;
        case WM_RBUTTONUP: events_.HandleMouseUp(mbRight, shift, p); break;
        case WM_MBUTTONUP: events_.HandleMouseUp(mbMiddle, shift, p); break;
        default: break;
    }
}

void TopLevelWindow::TrackLeave() {
    // One request lasts until WM_MOUSELEAVE. If the request fails, the flag stays false and the
    // next move tries again.
    if (trackingLeave_) return;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
}

void TopLevelWindow::MouseMove(WPARAM wParam, LPARAM lParam) {
    TrackLeave();
    events_.HandleMouseMove(ShiftOf(wParam), PointOf(lParam));
}

void TopLevelWindow::Activate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a child of this window is remembered; focus on the window itself or elsewhere is
        // stored as null.
        focusBeforeDeactivation_ = focus != nullptr && IsChild(window_, focus) ? focus : nullptr;
        return;
    }
    // The system gives the focus to the window itself; a child that had it gets it back.
    DefWindowProcA(window_, WM_ACTIVATE, wParam, lParam);
    // The child may have been destroyed while the window was inactive, hence the IsWindow test.
    if (focusBeforeDeactivation_ != nullptr && IsWindow(focusBeforeDeactivation_)) SetFocus(focusBeforeDeactivation_);
    events_.HandleActivate();
}

void TopLevelWindow::SetOuterRect(core::Rect outer) {
    // SetWindowPos sends WM_WINDOWPOSCHANGED before it returns, so the flag covers exactly the
    // move made here and `Moved` ignores it.
    placing_ = true;
    SetWindowPos(window_, nullptr, outer.left, outer.top, outer.Width(), outer.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    placing_ = false;
}

// Moves the library asked for, and the parking place of a minimised window, are no moves of the
// window's own.
void TopLevelWindow::Moved(const WINDOWPOS& position) {
    if (placing_ || (position.flags & SWP_NOMOVE) != 0 || IsIconic(window_)) return;
    events_.HandleMoved({position.x, position.y});
}

// Measures the frame from the window's present place. With an outer rectangle from (100, 100) to
// (500, 400), a client origin at (108, 131) and a client size of 384 x 261, the right inset is 500
// - (108 + 384) = 8 and the bottom inset 400 - (131 + 261) = 8.
platform::FrameInsets TopLevelWindow::FrameInsets() const {
    RECT outer;
    RECT client;
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    return {origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
            outer.bottom - (origin.y + client.bottom)};
}

void TopLevelWindow::BeginCapture() {
    holdingCapture_ = true;
    ::SetCapture(window_);
}

void TopLevelWindow::EndCapture() {
    // The system's release sends WM_CAPTURECHANGED before it returns; this flag keeps it from
    // being reported as a lost capture. `holdingCapture_` is cleared afterwards as well, for the
    // case that no message came.
    releasingCapture_ = true;
    ::ReleaseCapture();
    releasingCapture_ = false;
    holdingCapture_ = false;
}

void TopLevelWindow::Present(core::ImageView surface, core::Rect area) {
    // The window keeps its own copy, so a surface presented with nothing to show changes nothing.
    area = area.Intersected(surface.Bounds());
    if (surface.IsEmpty() || area.IsEmpty()) return;
    if (!image_ || image_->Size() != surface.GetSize()) {
        // The old section is freed before the new one is made. If making it throws, `image_` is
        // null and `Paint` skips its blit.
        image_.reset();
        image_ = std::make_unique<DibSection>(surface.GetSize(), core::RowOrder::BottomUp);
    }
    // GDI may still hold batched drawing that uses the section; it has to finish before the
    // processor writes to the same pixels.
    GdiFlush();
    const auto count = static_cast<std::size_t>(area.Width());
    const core::ImageView image = image_->View();
    // Rows are matched by their number, so the surface may store its rows in another order than
    // the bottom-up copy. An area from (10, 2) to (14, 5) copies three rows of 4 pixels, 16 bytes
    // each.
    for (std::int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(image.Row(y) + area.left, surface.Row(y) + area.left, count * sizeof(std::uint32_t));
    // The area is drawn at once, without waiting for a WM_PAINT.
    HDC dc = GetDC(window_);
    BitBlt(dc, area.left, area.top, area.Width(), area.Height(), image_->DC(), area.left, area.top, SRCCOPY);
    ReleaseDC(window_, dc);
}

}  // namespace win32desktop
