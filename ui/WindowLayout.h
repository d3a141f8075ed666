#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Preview.h"

// Where the picker's window puts things, as functions of its images' sizes. The window draws
// and hit-tests with these, and the tests check against them, so the arithmetic lives here once.
// All rectangles are in client coordinates, right and bottom exclusive.
namespace window_layout {

// Height of the band at the top that holds the controls; the preview starts below it.
inline constexpr std::int32_t kTopBand = 40;
inline constexpr std::int32_t kReduction = core::PreviewFactor;
// The outer window is this much wider than preview and magnified view side by side, and this
// much higher than the preview, for frame, caption and top band.
inline constexpr std::int32_t kWidthAllowance = 10;
inline constexpr std::int32_t kHeightAllowance = 80;

// The preview's size for a snapshot's: a third in each direction, rounded down.
constexpr core::Size PreviewSize(core::Size snapshot) {
    return {snapshot.width / kReduction, snapshot.height / kReduction};
}

// The window's outer size, frame included, for a screen's: room for the preview and the square
// magnified view beside it.
constexpr core::Size WindowSize(core::Size screen) {
    const core::Size preview = PreviewSize(screen);
    return {preview.width + kWidthAllowance + preview.height, preview.height + kHeightAllowance};
}

// The preview, drawn at its own size below the top band.
constexpr core::Rect PreviewRect(core::Size preview) {
    return core::Rect::FromLTRB(0, kTopBand, preview.width, preview.height + kTopBand);
}

// The magnified view beside the preview: one pixel narrower than it is high, so the frame's
// bottom side, drawn over its last row, leaves a square in sight.
constexpr core::Rect MagnifiedViewRect(core::Size preview) {
    return core::Rect::FromLTRB(preview.width + 1, kTopBand, preview.width + preview.height, preview.height + kTopBand);
}

// The black frame around the magnified view, taken from the snapshot's size: its left side is
// the column right of the preview, its top side the last row of the top band.
constexpr core::Rect MagnifiedViewFrame(core::Size snapshot) {
    const core::Size preview = PreviewSize(snapshot);
    return core::Rect::FromLTRB(preview.width, kTopBand - 1, preview.width + preview.height + 1,
                                preview.height + kTopBand);
}

// The points where a drag moves the magnifier: the preview and the column and row just beyond it.
constexpr core::Rect MagnifierTrackingArea(core::Size preview) {
    return core::Rect::FromLTRB(0, kTopBand, preview.width + 1, preview.height + kTopBand + 1);
}

// The snapshot pixel a window point over the preview stands for: the top-left pixel of the
// block its preview pixel summarises.
constexpr core::Point PickedSnapshotPoint(core::Point window) {
    return {kReduction * window.x, kReduction * (window.y - kTopBand)};
}

}  // namespace window_layout
