#pragma once

#include "platform/base/TPersistent.h"
#include "platform/base/Types.h"

// The fill colour of a canvas: interiors of FillRect and Rectangle, and the border of FrameRect.
// Every brush is solid.
class TBrush : public TObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

private:
    TColor color_ = clWhite;
};
