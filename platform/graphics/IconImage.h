#pragma once

#include <cstdint>
#include <vector>

// The 32 x 32 picture of an icon file (the first 32 x 32 image with 1 to 8 bits per pixel and a
// colour table, or 32 bits), as top-down pixel words with 0xFF in the fourth byte where the
// mask makes the pixel opaque and 0 where transparent. Empty for anything it cannot read.
std::vector<std::uint32_t> DecodeIcon32(const std::vector<std::uint8_t>& iconFile);
