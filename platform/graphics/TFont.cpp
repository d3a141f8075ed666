/*
 * Copies a whole font under a single change notice and builds the font request the backend takes.
 */
#include "platform/graphics/TFont.h"

void TFont::Assign(const TFont& other) {
    if (*this == other) return;
    charset_ = other.charset_;
    color_ = other.color_;
    height_ = other.height_;
    name_ = other.name_;
    style_ = other.style_;
    // Runs once, after all five fields are set; the target keeps its own listener.
    if (OnChange) OnChange();
}

platform::FontRequest TFont::ToFontRequest() const {
    platform::FontRequest result;
    result.name = name_;
    result.height = height_;
    result.color = color_;
    result.bold = style_.Contains(fsBold);
    result.italic = style_.Contains(fsItalic);
    result.underline = style_.Contains(fsUnderline);
    return result;
}
