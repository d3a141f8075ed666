/*
 * Decides once, in the constructor, whether a pixel format can be decoded and whether its rows can
 * be copied as they are. DecodeRow then either copies the row or assembles each pixel from its
 * bytes and widens the three channels to 8 bits.
 */
#include "platform/qt/common/PixelLayout.h"

#include <bit>
#include <cstring>

namespace qtdesktop {

namespace {

// Moves the lowest set bit to position 0; an unbroken run plus one then shares no bit with itself.
// 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0A becomes 5, and 5 & 6 is 4, so it is refused.
bool IsContiguous(std::uint32_t mask) {
    if (mask == 0) return false;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

}  // namespace

PixelLayout::Channel PixelLayout::MakeChannel(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.maximum = mask >> c.shift;
    return c;
}

// The nearest 8-bit value, so that 5- and 6-bit channels span 0 to 255 and wider ones round.
std::uint8_t PixelLayout::Channel::ToByte(std::uint32_t pixel) const {
    const std::uint64_t value = (pixel & mask) >> shift;
    if (maximum == 255) return static_cast<std::uint8_t>(value);
    // Adding half the maximum rounds to nearest: 16 in a 5-bit channel gives (16 * 255 + 15) / 31
    // = 132, and 31 gives 255. An empty channel would divide by zero, hence DecodeRow's
    // precondition.
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

PixelLayout::PixelLayout(std::int32_t bitsPerPixel, bool mostSignificantByteFirst, std::uint32_t redMask,
                         std::uint32_t greenMask, std::uint32_t blueMask)
    : bitsPerPixel_(bitsPerPixel),
      mostSignificantByteFirst_(mostSignificantByteFirst),
      red_(MakeChannel(redMask)),
      green_(MakeChannel(greenMask)),
      blue_(MakeChannel(blueMask)) {
    const bool sizeKnown = bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    // Computed in 64 bits, since 1 << 32 would not fit in 32. Masks reaching beyond the pixel's
    // bits are refused.
    const std::uint64_t room = (std::uint64_t{1} << bitsPerPixel) - 1;
    const bool disjoint = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
    supported_ = sizeKnown && IsContiguous(redMask) && IsContiguous(greenMask) && IsContiguous(blueMask) && disjoint &&
                 (std::uint64_t{redMask | greenMask | blueMask} & ~room) == 0;
    pixelWord_ = supported_ && bitsPerPixel == 32 && !mostSignificantByteFirst && redMask == 0x00FF0000u &&
                 greenMask == 0x0000FF00u && blueMask == 0x000000FFu;
}

std::uint32_t PixelLayout::ReadPixel(const std::uint8_t* at) const {
    const std::int32_t bytes = bitsPerPixel_ / 8;
    std::uint32_t value = 0;
    if (mostSignificantByteFirst_) {
        for (std::int32_t i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    } else {
        // Starts at the last byte, the most significant here: bytes 34 12 (hex) read as 0x1234.
        for (std::int32_t i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    }
    return value;
}

void PixelLayout::DecodeRow(const std::uint8_t* source, std::int32_t count, std::uint32_t* destination) const {
    if (count <= 0) return;
    if (pixelWord_) {
        std::memcpy(destination, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    const std::int32_t step = BytesPerPixel();
    for (std::int32_t x = 0; x < count; ++x, source += step) {
        const std::uint32_t pixel = ReadPixel(source);
        destination[x] = (std::uint32_t{red_.ToByte(pixel)} << 16) | (std::uint32_t{green_.ToByte(pixel)} << 8) |
                         blue_.ToByte(pixel);
    }
}

}  // namespace qtdesktop
