#pragma once

#include <cstdint>

namespace qtdesktop {

// How one pixel of a true-colour screen image lies in memory, as the X server describes its
// visual: bits per pixel, byte order and one contiguous mask per channel. Decoding goes by the
// masks, so 16-bit, 24-bit packed, BGR and 30-bit screens read as correctly as the usual one.
class PixelLayout {
public:
    PixelLayout(std::int32_t bitsPerPixel, bool mostSignificantByteFirst, std::uint32_t redMask,
                std::uint32_t greenMask, std::uint32_t blueMask);

    // 8, 16, 24 or 32 bits per pixel with three non-empty, contiguous, non-overlapping masks.
    bool IsSupported() const { return supported_; }
    // Rows are already pixel words (32 bits, least significant byte first, red 16-23, green
    // 8-15, blue 0-7) and can be copied unchanged.
    bool IsPixelWord() const { return pixelWord_; }
    std::int32_t BytesPerPixel() const { return bitsPerPixel_ / 8; }

    // Converts `count` pixels starting at `source` into pixel words (fourth byte 0, except on
    // the copying path, which leaves whatever the server put there). Requires IsSupported().
    void DecodeRow(const std::uint8_t* source, std::int32_t count, std::uint32_t* destination) const;

private:
    struct Channel {
        std::uint32_t mask = 0;
        std::int32_t shift = 0;
        std::uint32_t maximum = 0;  // the largest value the channel holds after the shift
        std::uint8_t ToByte(std::uint32_t pixel) const;
    };
    static Channel MakeChannel(std::uint32_t mask);
    std::uint32_t ReadPixel(const std::uint8_t* at) const;

    std::int32_t bitsPerPixel_;
    bool mostSignificantByteFirst_;
    Channel red_, green_, blue_;
    bool supported_ = false;
    bool pixelWord_ = false;
};

}  // namespace qtdesktop
