#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/ImageView.h"

namespace core::test {

// An image that owns exactly width * height words, so AddressSanitizer reports any read past
// the first or the last row in memory.
class TestImage {
public:
    TestImage(std::int32_t width, std::int32_t height, RowOrder order, std::uint32_t fill = 0)
        : words_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill),
          view_(words_.empty() ? nullptr : words_.data(), width, height, order) {}

    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    ImageView View() const { return view_; }
    std::int32_t Width() const { return view_.Width(); }
    std::int32_t Height() const { return view_.Height(); }
    std::uint32_t& operator()(std::int32_t x, std::int32_t y) { return view_.Row(y)[x]; }
    std::uint32_t operator()(std::int32_t x, std::int32_t y) const { return view_.Row(y)[x]; }

    // Rows from top to bottom, whatever the storage order, for whole-image comparisons.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels;
        pixels.reserve(words_.size());
        for (std::int32_t y = 0; y < Height(); ++y)
            pixels.insert(pixels.end(), view_.Row(y), view_.Row(y) + Width());
        return pixels;
    }

    template <typename Generator>
    void FillWith(Generator&& next) {
        for (std::int32_t y = 0; y < Height(); ++y)
            for (std::int32_t x = 0; x < Width(); ++x) (*this)(x, y) = next(x, y);
    }

    void FillRandom(std::uint32_t seed) {
        std::mt19937 random(seed);
        FillWith([&](std::int32_t, std::int32_t) { return static_cast<std::uint32_t>(random()); });
    }

private:
    std::vector<std::uint32_t> words_;
    ImageView view_;
};

inline const char* OrderName(RowOrder order) {
    return order == RowOrder::TopDown ? "top-down" : "bottom-up";
}

}  // namespace core::test
