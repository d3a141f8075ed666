#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Geometry.h"
#include "core/PixelWord.h"

namespace core {

enum class RowOrder { TopDown, BottomUp };

// A borrowed 32-bit image: Width x Height pixel words, rows without gaps,
// addressed by row index with row 0 the top row whatever order the rows lie in memory.
class ImageView {
public:
    ImageView() = default;

    // `memory` is the first row in memory: the top row for TopDown, the bottom row for BottomUp.
    ImageView(std::uint32_t* memory, std::int32_t width, std::int32_t height, RowOrder order)
        : width_(width), height_(height) {
        if (width <= 0 || height <= 0 || memory == nullptr) {
            width_ = height_ = 0;
            return;
        }
        if (order == RowOrder::TopDown) {
            top_ = memory;
            stride_ = width;
        } else {
            top_ = memory + static_cast<std::ptrdiff_t>(height - 1) * width;
            stride_ = -static_cast<std::ptrdiff_t>(width);
        }
    }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    Size GetSize() const { return {width_, height_}; }
    Rect Bounds() const { return Rect::FromSize(GetSize()); }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Requires 0 <= y < Height().
    std::uint32_t* Row(std::int32_t y) const { return top_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    // Distance in words from one row to the next one down; negative for bottom-up storage.
    std::ptrdiff_t RowStride() const { return stride_; }

    PixelWord At(std::int32_t x, std::int32_t y) const { return {Row(y)[x]}; }
    void Set(std::int32_t x, std::int32_t y, PixelWord w) const { Row(y)[x] = w.bits; }

private:
    std::uint32_t* top_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace core
