/*
 * Keeps text and the read-only flag in members until the native edit box exists, then passes
 * changes on to it.
 */
#include "platform/components/TEdit.h"

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
}

void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (HandleAllocated()) platform::CurrentBackend().SetControlReadOnly(NativeControl(), v);
}

std::string TEdit::Text() const {
    // The user types into the native box, so once it exists the text is read from there; text_
    // holds only what SetText last stored.
    return HandleAllocated() ? platform::CurrentBackend().GetControlText(NativeControl()) : text_;
}

void TEdit::SetText(const std::string& text) {
    if (text == Text()) return;
    text_ = text;
    if (HandleAllocated()) platform::CurrentBackend().SetControlText(NativeControl(), text);
}

platform::ControlId TEdit::CreateNativeControl(platform::WindowId window) {
    auto& backend = platform::CurrentBackend();
    platform::ControlId id = backend.CreateEdit(window, BoundsRect(), Font()->ToFontRequest(), readOnly_);
    if (!text_.empty()) backend.SetControlText(id, text_);
    return id;
}
