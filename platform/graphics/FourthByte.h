#pragma once

#include <cstdint>

#include "core/PixelWord.h"

namespace platform {

// What drawing writes into the fourth byte of the pixels it writes. A window's surface keeps it
// opaque everywhere, because a Wayland compositor reads it as the window's alpha, so the window
// can show the surface without a pass over it; every other image keeps what it is given (a
// copied pixel's own, a colour's 0).
enum class FourthByte : std::uint32_t { AsGiven = 0, Opaque = 0xFF000000u };

constexpr core::PixelWord WithFourthByte(core::PixelWord pixel, FourthByte fourth) {
    return {pixel.bits | static_cast<std::uint32_t>(fourth)};
}

}  // namespace platform
