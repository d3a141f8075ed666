#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/TPersistent.h"
#include "platform/base/Types.h"

// The outline of a canvas's Rectangle. Every pen is solid and draws along the inside of the
// rectangle, so a rectangle never paints outside its bounds whatever the width.
class TPen : public TObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    std::int32_t Width() const { return width_; }
    // A width below 1 draws one pixel, as the thinnest visible pen.
    void SetWidth(std::int32_t width) { width_ = std::max(width, 1); }

private:
    TColor color_ = clBlack;
    std::int32_t width_ = 1;
};
