/*
 * Wraps one system edit box or push button from creation to destruction. The constructor creates
 * the child window, hooks the keyboard handling of edit boxes and applies a font; the destructor
 * undoes this in an order that keeps the font alive as long as the window. The other methods pass
 * straight through to the window, which holds the current text and state.
 */
#include "platform/win32/NativeControl.h"

#include <commctrl.h>

#include <stdexcept>
#include <vector>

namespace win32desktop {

namespace {

HFONT CreateFontFor(const platform::FontRequest& wanted) {
    return CreateFontA(wanted.height, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, wanted.italic, wanted.underline, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, wanted.name.c_str());
}

constexpr UINT_PTR kSelectAllSubclass = 1;
constexpr WPARAM kCtrlA = 0x01;  // the character Ctrl+A types

// Ctrl+A selects the whole text, so the readout can be selected and copied with the keyboard
// alone; not every system's EDIT control does that by itself.
LRESULT CALLBACK SelectAllOnCtrlA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Returning 0 keeps the character from the control's own handler; every other message goes on
    // down the subclass chain. The range 0 to -1 selects everything.
    if (message == WM_CHAR && wParam == kCtrlA) {
        SendMessageA(window, EM_SETSEL, 0, -1);
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

NativeControl::NativeControl(Kind kind, HWND parent, platform::ControlId id, core::Rect bounds,
                             const platform::FontRequest& font, const std::string& text, bool readOnly)
    : parent_(parent), kind_(kind) {
    const bool edit = kind == Kind::Edit;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    style |= edit ? ES_AUTOHSCROLL | (readOnly ? ES_READONLY : 0) : BS_PUSHBUTTON;
    // For a child window the menu argument carries the control's identifier, hence the casts.
    window_ = CreateWindowExA(edit ? WS_EX_CLIENTEDGE : 0, edit ? "EDIT" : "BUTTON", text.c_str(), style, bounds.left,
                              bounds.top, bounds.Width(), bounds.Height(), parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    // Thrown before the font exists, so there is nothing to release.
    if (window_ == nullptr) throw std::runtime_error(edit ? "The edit box could not be created" : "The button could not be created");
    if (edit) SetWindowSubclass(window_, SelectAllOnCtrlA, kSelectAllSubclass, 0);
    font_ = CreateFontFor(font);
    // WM_SETFONT does not hand over ownership, so the font stays ours to delete. If none could be
    // created, the control keeps its default font.
    if (font_ != nullptr) SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

NativeControl::~NativeControl() {
    if (kind_ == Kind::Edit) RemoveWindowSubclass(window_, SelectAllOnCtrlA, kSelectAllSubclass);
    // The window goes before the font, because it may draw with that font until it is destroyed.
    DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

void NativeControl::SetBounds(core::Rect bounds) {
    MoveWindow(window_, bounds.left, bounds.top, bounds.Width(), bounds.Height(), TRUE);
}

void NativeControl::SetText(const std::string& text) { SetWindowTextA(window_, text.c_str()); }

std::string NativeControl::Text() const {
    // One extra char holds the terminator: text of 5 chars needs a buffer of 6. The reported
    // length can exceed the real one, so the result is cut to what GetWindowTextA returns.
    std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLengthA(window_)) + 1, '\0');
    const int length = GetWindowTextA(window_, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

void NativeControl::SetReadOnly(bool readOnly) {
    // Buttons have no such state, so the call does nothing for them.
    if (kind_ == Kind::Edit) SendMessageA(window_, EM_SETREADONLY, readOnly, 0);
}

}  // namespace win32desktop
