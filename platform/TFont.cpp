/*
 * Copies font values between fonts and into the backend-facing FontSpec; assigning an equal font
 * changes nothing and raises no OnChange.
 */
#include "platform/TFont.h"

void TFont::Assign(const TFont& other) {
    if (*this == other) return;
    charset_ = other.charset_;
    color_ = other.color_;
    height_ = other.height_;
    name_ = other.name_;
    style_ = other.style_;
    // Comes last, so the handler sees the complete new font.
    if (OnChange) OnChange();
}

platform::FontSpec TFont::Spec() const {
    platform::FontSpec spec;
    spec.name = name_;
    spec.height = height_;
    spec.color = color_;
    spec.bold = style_.Contains(fsBold);
    spec.italic = style_.Contains(fsItalic);
    spec.underline = style_.Contains(fsUnderline);
    return spec;
}
