/*
 * Checks how an image view maps picture rows to memory: row 0 is the first row in memory for
 * top-down images and the last for bottom-up ones.
 */
#include "core/ImageView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace core::test {
namespace {

// Three rows of two words in memory: 1 2 / 3 4 / 5 6.
std::vector<std::uint32_t> ThreeRows() {
    return {1, 2, 3, 4, 5, 6};
}

TEST(CoreImageView, TopDownRowZeroIsFirstInMemory) {
    std::vector<std::uint32_t> memory = ThreeRows();
    const ImageView view(memory.data(), 2, 3, RowOrder::TopDown);
    EXPECT_EQ(view.Row(0), memory.data());
    EXPECT_EQ(view.At(1, 2), PixelWord{6});
    EXPECT_EQ(view.RowStride(), 2);
}

TEST(CoreImageView, BottomUpRowZeroIsLastInMemory) {
    std::vector<std::uint32_t> memory = ThreeRows();
    const ImageView view(memory.data(), 2, 3, RowOrder::BottomUp);
    // Two rows of two words lie before the last one, so it starts at word 4.
    EXPECT_EQ(view.Row(0), memory.data() + 4);
    EXPECT_EQ(view.Row(2), memory.data());
    EXPECT_EQ(view.At(0, 0), PixelWord{5});
    EXPECT_EQ(view.At(1, 2), PixelWord{2});
    // Negative, because the next row down the picture lies earlier in memory.
    EXPECT_EQ(view.RowStride(), -2);
    view.Set(1, 0, PixelWord{9});
    EXPECT_EQ(memory[5], 9u);
}

TEST(CoreImageView, ZeroWidthOrHeightHasNoPixels) {
    std::uint32_t word = 0;
    // One side that is zero or negative makes both reported sides zero.
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}}) {
        const ImageView view(&word, width, height, RowOrder::BottomUp);
        EXPECT_TRUE(view.IsEmpty());
        EXPECT_EQ(view.GetSize(), (Size{0, 0}));
    }
}

}  // namespace
}  // namespace core::test
