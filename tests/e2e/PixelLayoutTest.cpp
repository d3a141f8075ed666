/*
 * Checks how a PixelLayout, described by bits per pixel, byte order and three channel masks, turns
 * stored bytes into 0xRRGGBB words. A table of layouts feeds one parameterised test that decodes
 * two pixels for each entry. Two plain tests then pin down which layout counts as being pixel
 * words already and which descriptions are refused. Everything works on byte arrays, so no display
 * is needed.
 */
#include "platform/qt/common/PixelLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using qtdesktop::PixelLayout;

struct LayoutCase {
    const char* name;
    PixelLayout layout;
    std::vector<std::uint8_t> bytes;  // two pixels as the server stores them
    std::uint32_t first, second;      // the pixel words they decode to
};

class PixelLayoutDecodes : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PixelLayoutDecodes, TwoPixelsIntoPixelWords) {
    const LayoutCase& c = GetParam();
    // An assertion rather than an expectation: the decoded words mean nothing for a layout that is
    // not supported, so the case ends here.
    ASSERT_TRUE(c.layout.IsSupported());
    // One element more than the row holds; the third keeps its filler unless decoding runs too
    // far.
    std::uint32_t out[3] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    c.layout.DecodeRow(c.bytes.data(), 2, out);
    // The top byte is masked off because it carries no colour: the second pixel of Rgb32 has 0xFF
    // there.
    EXPECT_EQ(out[0] & 0x00FFFFFFu, c.first);
    EXPECT_EQ(out[1] & 0x00FFFFFFu, c.second);
    EXPECT_EQ(out[2], 0xDEADBEEFu) << "nothing is written past the row";
}

// Bytes are listed in memory order. In Rgb565 the little-endian pair 0x10, 0x84 is the word
// 0x8410: red 16 of 31, green 32 of 63, blue 16 of 31. Scaled to 255 and rounded, these give 132,
// 130 and 132, which is 0x848284. The names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelLayoutDecodes,
    ::testing::Values(
        LayoutCase{"Rgb32", PixelLayout(32, false, 0xFF0000, 0x00FF00, 0x0000FF), {0x33, 0x22, 0x11, 0x00, 0x01, 0x02, 0x03, 0xFF}, 0x112233, 0x030201},
        LayoutCase{"Rgb32BigEndian", PixelLayout(32, true, 0xFF0000, 0x00FF00, 0x0000FF), {0x00, 0x11, 0x22, 0x33, 0xFF, 0x03, 0x02, 0x01}, 0x112233, 0x030201},
        LayoutCase{"Bgr32", PixelLayout(32, false, 0x0000FF, 0x00FF00, 0xFF0000), {0x11, 0x22, 0x33, 0x00, 0xA0, 0xB0, 0xC0, 0x00}, 0x112233, 0xA0B0C0},
        LayoutCase{"Rgb24Packed", PixelLayout(24, false, 0xFF0000, 0x00FF00, 0x0000FF), {0x33, 0x22, 0x11, 0x03, 0x02, 0x01}, 0x112233, 0x010203},
        // 5-6-5: full scale stays full, and the middle values round to the nearest byte.
        LayoutCase{"Rgb565", PixelLayout(16, false, 0xF800, 0x07E0, 0x001F), {0xFF, 0xFF, 0x10, 0x84}, 0xFFFFFF, 0x848284},
        LayoutCase{"Rgb565BigEndian", PixelLayout(16, true, 0xF800, 0x07E0, 0x001F), {0xF8, 0x00, 0x00, 0x1F}, 0xFF0000, 0x0000FF},
        LayoutCase{"Rgb555", PixelLayout(16, false, 0x7C00, 0x03E0, 0x001F), {0x00, 0x7C, 0xE0, 0x03}, 0xFF0000, 0x00FF00},
        // Ten bits a channel: the top eight decide, rounded.
        LayoutCase{"Rgb30", PixelLayout(32, false, 0x3FF00000, 0x000FFC00, 0x000003FF), {0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, 0x0000FF, 0xFF0000}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Each refused layout differs from the accepted one in a single property: byte order, channel
// order or pixel size.
TEST(PixelLayout, CopiesRowsOnlyForThePixelWordLayout) {
    EXPECT_TRUE(PixelLayout(32, false, 0xFF0000, 0x00FF00, 0x0000FF).IsPixelWord());
    EXPECT_FALSE(PixelLayout(32, true, 0xFF0000, 0x00FF00, 0x0000FF).IsPixelWord());
    EXPECT_FALSE(PixelLayout(32, false, 0x0000FF, 0x00FF00, 0xFF0000).IsPixelWord());
    EXPECT_FALSE(PixelLayout(24, false, 0xFF0000, 0x00FF00, 0x0000FF).IsPixelWord());
}

TEST(PixelLayout, RefusesWhatItCannotDecode) {
    struct Case {
        const char* what;
        PixelLayout layout;
    };
    // Each entry breaks one rule and keeps the others, so a failure points at the check concerned.
    const Case cases[] = {
        {"12 bits per pixel", PixelLayout(12, false, 0xF00, 0x0F0, 0x00F)},
        {"an empty mask", PixelLayout(32, false, 0xFF0000, 0, 0xFF)},
        {"a split mask", PixelLayout(32, false, 0xF0F000, 0x000F00, 0xFF)},
        {"overlapping masks", PixelLayout(32, false, 0xFFFF00, 0x00FF00, 0xFF)},
        {"a mask wider than the pixel", PixelLayout(16, false, 0xFF0000, 0x00FF00, 0xFF)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.layout.IsSupported()) << c.what;
}

}  // namespace
