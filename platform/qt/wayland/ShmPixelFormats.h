#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/Geometry.h"
#include "core/ImageView.h"

#include "platform/qt/common/PixelLayout.h"
#include "platform/qt/wayland/OutputTransform.h"

namespace qtdesktop::wayland {

// How a pixel of a shared-memory buffer in the given wl_shm format lies in memory: the two
// formats every compositor offers (ARGB8888, XRGB8888) and the other packed RGB formats of 16,
// 24 and 32 bits a compositor may offer instead. Nothing for planar, indexed or float formats.
std::optional<PixelLayout> ShmFormatLayout(std::uint32_t format);

// Copies a buffer of `size` pixels in `layout`, rows `stride` bytes apart, onto `destination`
// from its top-left corner; with `yInverted` the buffer's last row is its top row, and the
// output's `transform` is undone, so `destination` gets the picture the user sees. Pixels of
// `destination` beyond the picture keep their value.
void CopyBuffer(const std::uint8_t* memory, std::ptrdiff_t stride, core::Size size, bool yInverted,
                const PixelLayout& layout, OutputTransform transform, core::ImageView destination);

}  // namespace qtdesktop::wayland
