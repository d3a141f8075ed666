#pragma once

#include <cstdint>

namespace core {

// One pixel of a 32-bit image: blue in bits 0-7, green 8-15, red 16-23.
// The fourth byte carries no colour and no accessor reads it.
struct PixelWord {
    std::uint32_t bits = 0;

    static constexpr PixelWord FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {(std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b};
    }
    constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(bits); }
    constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(bits >> 8); }
    constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(bits >> 16); }
    constexpr std::uint32_t Rgb() const { return bits & 0x00FFFFFFu; }

    friend constexpr bool operator==(PixelWord, PixelWord) = default;
};

// A colour as a pixel read returns it: red in bits 0-7, green 8-15, blue 16-23.
struct ColorValue {
    std::uint32_t bits = 0;

    // What a pixel read returns when it fails; nothing tells it apart from a colour.
    static constexpr ColorValue Failure() { return {0xFFFFFFFFu}; }
    static constexpr ColorValue FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {(std::uint32_t{b} << 16) | (std::uint32_t{g} << 8) | r};
    }
    constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(bits); }
    constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(bits >> 8); }
    constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(bits >> 16); }

    friend constexpr bool operator==(ColorValue, ColorValue) = default;
};

// Red and blue change places, green stays, the fourth byte is dropped.
constexpr ColorValue ToColorValue(PixelWord w) {
    return ColorValue::FromRgb(w.Red(), w.Green(), w.Blue());
}

// The fourth byte of the packed word is 0.
constexpr PixelWord ToPixelWord(ColorValue c) {
    return PixelWord::FromRgb(c.Red(), c.Green(), c.Blue());
}

}  // namespace core
