#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/PixelWord.h"

namespace core {

inline constexpr std::array<char, 16> HexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                   '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// Two uppercase digits, high nibble first.
std::string ByteToHex(std::uint8_t b);

// "#RRGGBB" from the low three bytes of the colour value; the top byte never shows.
std::string ColorToReadout(ColorValue c);

}  // namespace core
