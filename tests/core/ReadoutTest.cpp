/*
 * Checks the text shown for a colour: bytes as two uppercase hex digits, and colours as a hash
 * followed by red, green and blue. Tables hold chosen examples, and one test compares all 256 byte
 * values with snprintf.
 */
#include "core/Readout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/PixelWord.h"

namespace core::test {
namespace {

struct ByteCase {
    std::uint8_t byte;
    const char* text;
};

const ByteCase ByteCases[] = {{0, "00"}, {10, "0A"}, {16, "10"}, {127, "7F"}, {171, "AB"}, {255, "FF"}};

TEST(CoreReadout, ByteToHexExamples) {
    for (const ByteCase& c : ByteCases) EXPECT_EQ(ByteToHex(c.byte), c.text) << int{c.byte};
}

TEST(CoreReadout, ByteToHexIsTwoUppercaseDigitsForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        // Room for two digits and the terminating null.
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", b);
        ASSERT_EQ(ByteToHex(static_cast<std::uint8_t>(b)), expected) << b;
    }
}

struct ColorCase {
    std::uint32_t color;
    const char* text;
};

const ColorCase ColorCases[] = {
    {0x00F0AB12, "#12ABF0"},  // red is the lowest byte yet comes first
    {0x00000000, "#000000"},
    {0x00FFFFFF, "#FFFFFF"},
    {0xFFFFFFFF, "#FFFFFF"},  // a failed pixel read reads as white
    {0x7F0A0B0C, "#0C0B0A"},  // the top byte never shows
    {0x800A0B0C, "#0C0B0A"},
    {0x000000FF, "#FF0000"},
    {0x00FF0000, "#0000FF"},
    {0x00010203, "#030201"},
};

TEST(CoreReadout, ColorToReadoutExamples) {
    for (const ColorCase& c : ColorCases) EXPECT_EQ(ColorToReadout(ColorValue{c.color}), c.text) << std::hex << c.color;
}

// A pixel word keeps red in bits 16 to 23, a colour value in its lowest byte, so the conversion
// has to swap red and blue: 0x0012ABF0 must read #12ABF0, not #F0AB12.
TEST(CoreReadout, PixelWordsReadAsColours) {
    EXPECT_EQ(ColorToReadout(ToColorValue(PixelWord{0x00FF0000})), "#FF0000");
    EXPECT_EQ(ColorToReadout(ToColorValue(PixelWord{0xFF0000FF})), "#0000FF");
    EXPECT_EQ(ColorToReadout(ToColorValue(PixelWord{0x0012ABF0})), "#12ABF0");
}

}  // namespace
}  // namespace core::test
