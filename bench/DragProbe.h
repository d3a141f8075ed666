#pragma once

// What the probes that time a drag from outside share (DesktopProbe.cpp on X11,
// WaylandDragProbe.cpp on sway): the picker's layout, the picture they show, their output.

#include <cstdint>
#include <string>
#include <vector>

namespace drag_probe {

// The picker's layout (ui/WindowLayout.h): the preview is the screen reduced by 3 below a band of
// 40 rows, the magnified view of 120 x 120 snapshot pixels beside it, one column narrower than high.
constexpr int kTopBand = 40;
constexpr int kReduction = 3;
constexpr int kZoomSize = 120;

// The picture for drags (0xRRGGBB): every pixel of a screen up to 4096 x 4096 differs from every
// other.
inline std::uint32_t DragPattern(int x, int y) {
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
           static_cast<std::uint32_t>(((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF));
}

// The middle of the magnified view's middle snapshot pixel, in client coordinates.
inline int MagnifiedMiddleX(int previewWidth, int previewHeight) {
    return previewWidth + 1 + (2 * (kZoomSize / 2) + 1) * (previewHeight - 1) / (2 * kZoomSize);
}
inline int MagnifiedMiddleY(int previewHeight) {
    return kTopBand + (2 * (kZoomSize / 2) + 1) * previewHeight / (2 * kZoomSize);
}

// Values as the probes print them: comma-separated.
inline std::string Joined(const std::vector<double>& values) {
    std::string joined;
    for (double v : values) {
        if (!joined.empty()) joined += ',';
        joined += std::to_string(v);
    }
    return joined;
}

}  // namespace drag_probe
