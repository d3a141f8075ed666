#pragma once

// Where the picker's window has its controls and picture area, in client coordinates, as the
// window's description places them (ui/Unit1.dfm) and ui/WindowLayout.h lays out the rest; and
// what the readout says where it reads nothing. Every end-to-end suite takes them from here.

#include <cstdint>

#include "core/Geometry.h"
#include "ui/WindowLayout.h"

namespace e2e {

// Button1 (Left 8, Top 8, 75 x 25) and Edit1 (Left 88, Top 8, 121 x 21): their centres.
inline constexpr core::Point kButtonCentre{8 + 75 / 2, 8 + 25 / 2};
inline constexpr core::Point kEditCentre{88 + 120 / 2, 8 + 21 / 2};
// LnkLabel1 (Left 224, Top 16, 137 x 13).
inline constexpr core::Rect kLinkLabel = core::Rect::FromLTRB(224, 16, 224 + 137, 16 + 13);
// The label's colours: at rest, under the pointer, and at rest once its link was opened.
inline constexpr std::uint32_t kLinkBlue = 0x0000FF, kLinkRed = 0xFF0000, kLinkNavy = 0x000080;
// The window's top-left corner on the screen, from the description (Left 202, Top 152).
inline constexpr core::Point kWindowPosition{202, 152};

// The readout where the pointer was over nothing the picker reads (a control, outside the
// window), and over the top band's window colour.
inline constexpr const char* kFailedRead = "#FFFFFF";
inline constexpr const char* kBackground = "#F0F0F0";

// The magnifier origin a pick over the preview or just beyond it sets: the picked snapshot
// point, 60 pixels right and down into the magnifier.
constexpr core::Point ZoomOriginFor(core::Point client) {
    const core::Point picked = window_layout::PickedSnapshotPoint(client);
    return {picked.x - 60, picked.y - 60};
}

}  // namespace e2e
