#pragma once

#include <cstdint>

#include "core/Geometry.h"

namespace qtdesktop::wayland {

// How the compositor turns what the user sees on an output into the output's buffer, as
// wl_output announces it: quarter turns, each optionally mirrored. A screen copy hands out the
// buffer, so a rotated or mirrored output has to be turned back into the picture the user sees.
enum class OutputTransform : std::uint32_t {
    Normal = 0,
    Turned90 = 1,
    Turned180 = 2,
    Turned270 = 3,
    Flipped = 4,
    Flipped90 = 5,
    Flipped180 = 6,
    Flipped270 = 7,
};

// The transform as wl_output sends it; a value this code does not know counts as Normal.
OutputTransform ToOutputTransform(std::int32_t wire);

// The size of the picture the user sees on an output whose buffer is `buffer`.
core::Size PictureSize(core::Size buffer, OutputTransform transform);

// Where the buffer's pixel `pixel` (of a buffer of size `buffer`) appears in that picture.
core::Point PicturePixel(core::Point pixel, core::Size buffer, OutputTransform transform);

}  // namespace qtdesktop::wayland
