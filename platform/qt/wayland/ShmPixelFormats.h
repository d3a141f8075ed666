#pragma once

#include <cstdint>
#include <optional>

#include "platform/qt/PixelLayout.h"

namespace qtdesktop::wayland {

// How a pixel of a shared-memory buffer in the given wl_shm format lies in memory: the two
// formats every compositor offers (ARGB8888, XRGB8888) and the other packed RGB formats of 16,
// 24 and 32 bits a compositor may offer instead. Nothing for planar, indexed or float formats.
std::optional<PixelLayout> ShmFormatLayout(std::uint32_t format);

}  // namespace qtdesktop::wayland
