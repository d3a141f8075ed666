/*
 * Checks the conversion between pixel words and colour values in both directions, using one table.
 */
#include "core/PixelWord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace core::test {
namespace {

struct ConversionCase {
    std::uint32_t word;
    std::uint32_t color;
};

// Red and blue change places, green stays, the fourth byte is dropped.
const ConversionCase ConversionCases[] = {
    {0x00FF0000, 0x000000FF}, {0x000000FF, 0x00FF0000}, {0x0000FF00, 0x0000FF00},
    {0xFF0000FF, 0x00FF0000}, {0x80123456, 0x00563412}, {0xFFFFFFFF, 0x00FFFFFF},
};

TEST(CorePixelWord, ReadsAsAColourValue) {
    for (const ConversionCase& c : ConversionCases)
        EXPECT_EQ(ToColorValue(PixelWord{c.word}), ColorValue{c.color}) << std::hex << c.word;
}

TEST(CorePixelWord, PacksAColourValueWithAZeroFourthByte) {
    // The fourth byte is filled on purpose to show that it is ignored: 0xFF563412 must give
    // 0x00123456, which is the table's word without its own fourth byte.
    for (const ConversionCase& c : ConversionCases)
        EXPECT_EQ(ToPixelWord(ColorValue{c.color | 0xFF000000u}), PixelWord{c.word & 0x00FFFFFFu}) << std::hex << c.color;
}

}  // namespace
}  // namespace core::test
