#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Geometry.h"

// The drawing the layer does in memory, described once so that the layer and GDI can each draw it.
// This header stays free of the system's and of the layer's headers, whose names clash.
namespace gdicheck {

enum class Operation {
    CopyRect,     // canvas CopyRect from a second bitmap, in the context's default stretch mode
    Draw,         // a bitmap at its own size at rect's top-left corner, colour on colour
    StretchDraw,  // a whole bitmap scaled into rect, colour on colour
    FrameRect,    // a one-pixel border in the brush colour
    Rectangle,    // the default pen's outline and the brush's interior
    FillRect,     // the brush colour
};

struct DrawingCase {
    const char* name;
    Operation operation;
    core::Size destination;      // the bitmap drawn on, filled with DestinationPixel first
    core::Rect rect;             // where the operation draws, in the destination
    core::Size source{};         // the bitmap drawn from, filled with SourcePixel
    core::Rect sourceRect{};     // CopyRect only
    std::uint32_t brush = 0;     // colour value, red in the low byte
    // Why the layer and GDI are known to disagree on this case; null when they must agree.
    const char* knownDifference = nullptr;
};

const std::vector<DrawingCase>& DrawingCases();

// The starting pixel words. A source pixel names its own place (red x + 30, green y + 60, blue a
// check sum of both), so a copied pixel tells where it came from and a blend or a swap of channels
// reads as no source pixel at all; no destination pixel reads as a source pixel.
std::uint32_t SourcePixel(core::Point p);
std::uint32_t DestinationPixel(core::Point p);
// The source place a pixel word was copied from, if it is a source pixel.
std::optional<core::Point> SourcePlace(std::uint32_t word);

}  // namespace gdicheck
