#pragma once

#include <windows.h>

#include <string>

#include "platform/backend/Backend.h"

namespace win32desktop {

// A system child control (EDIT or BUTTON) of a top-level window, with the font it was given.
// Its identifier is the library's control id, so the parent's WM_COMMAND names it directly.
class NativeControl {
public:
    enum class Kind { Edit, Button };

    NativeControl(Kind kind, HWND parent, platform::ControlId id, core::Rect bounds, const platform::FontRequest& font,
                  const std::string& text, bool readOnly);
    ~NativeControl();
    NativeControl(const NativeControl&) = delete;
    NativeControl& operator=(const NativeControl&) = delete;

    HWND Handle() const { return window_; }
    HWND Parent() const { return parent_; }
    void SetBounds(core::Rect bounds);
    void SetText(const std::string& text);
    std::string Text() const;
    void SetReadOnly(bool readOnly);

private:
    HWND parent_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    Kind kind_;
};

}  // namespace win32desktop
