#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/ImageView.h"

namespace e2e {

// A screen-sized picture of pixel words (red 16-23, green 8-15, blue 0-7), top row first.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    Picture() = default;
    Picture(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFFu; }
    void Set(std::int32_t x, std::int32_t y, std::uint32_t word) { pixels[static_cast<std::size_t>(y) * width + x] = word; }
    core::ImageView View() { return core::ImageView(pixels.data(), width, height, core::RowOrder::TopDown); }
    // The part of the picture inside `area`, which must lie within it.
    Picture Crop(core::Rect area) const;

    // Binary PPM (P6) with 8 or 16 bits per sample; throws on anything else.
    static Picture FromPpm(const std::string& bytes);
    std::string ToPpm() const;
};

// Pixels whose every colour differs from its neighbours', so that a picture read from the wrong
// place, one pixel off or with two channels swapped, does not match.
Picture PatternPicture(std::int32_t width, std::int32_t height, std::uint32_t seed);

// "#RRGGBB" for the pixel word, the way the readout writes a colour.
std::string HexColor(std::uint32_t word);

}  // namespace e2e
