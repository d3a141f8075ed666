// The pixel formats a compositor may hand out for a screen copy, each decoded into pixel words.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/qt/wayland/ShmPixelFormats.h"

namespace qtdesktop::wayland {
namespace {

constexpr std::uint32_t FourCc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
           static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
}

struct FormatCase {
    const char* name;
    std::uint32_t format;
    std::vector<std::uint8_t> bytes;  // one pixel as it lies in memory
    std::uint32_t word;               // red 0x12, green 0xAB, blue 0xF0 where the format holds them
};

class ShmPixelFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShmPixelFormats, DecodesOnePixelIntoThePixelWord) {
    const auto layout = ShmFormatLayout(GetParam().format);
    ASSERT_TRUE(layout.has_value());
    ASSERT_TRUE(layout->IsSupported());
    ASSERT_EQ(static_cast<std::size_t>(layout->BytesPerPixel()), GetParam().bytes.size());
    // Two pixels, so that a wrong step through the row shows in the second.
    std::vector<std::uint8_t> row = GetParam().bytes;
    row.insert(row.end(), GetParam().bytes.begin(), GetParam().bytes.end());
    std::uint32_t words[2] = {0xDEADBEEF, 0xDEADBEEF};
    layout->DecodeRow(row.data(), 2, words);
    EXPECT_EQ(words[0] & 0x00FFFFFFu, GetParam().word);
    EXPECT_EQ(words[1] & 0x00FFFFFFu, GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ShmPixelFormats,
    ::testing::Values(FormatCase{"ARGB8888", 0, {0xF0, 0xAB, 0x12, 0x7F}, 0x12ABF0},
                      FormatCase{"XRGB8888", 1, {0xF0, 0xAB, 0x12, 0x00}, 0x12ABF0},
                      FormatCase{"XBGR8888", FourCc("XB24"), {0x12, 0xAB, 0xF0, 0x00}, 0x12ABF0},
                      FormatCase{"ABGR8888", FourCc("AB24"), {0x12, 0xAB, 0xF0, 0xFF}, 0x12ABF0},
                      FormatCase{"RGBX8888", FourCc("RX24"), {0x00, 0xF0, 0xAB, 0x12}, 0x12ABF0},
                      FormatCase{"BGRA8888", FourCc("BA24"), {0xFF, 0x12, 0xAB, 0xF0}, 0x12ABF0},
                      FormatCase{"RGB888", FourCc("RG24"), {0xF0, 0xAB, 0x12}, 0x12ABF0},
                      FormatCase{"BGR888", FourCc("BG24"), {0x12, 0xAB, 0xF0}, 0x12ABF0},
                      // Full channels only: 5 and 6 bits widen 31 and 63 to 255.
                      FormatCase{"RGB565", FourCc("RG16"), {0x1F, 0xF8}, 0xFF00FF},
                      FormatCase{"BGR565", FourCc("BG16"), {0xE0, 0x07}, 0x00FF00},
                      FormatCase{"XRGB2101010", FourCc("XR30"), {0x00, 0x00, 0xF0, 0x3F}, 0xFF0000},
                      FormatCase{"XBGR2101010", FourCc("XB30"), {0x00, 0x00, 0xF0, 0x3F}, 0x0000FF}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(ShmPixelFormatsUnknown, PlanarAndIndexedFormatsAreRefused) {
    EXPECT_FALSE(ShmFormatLayout(FourCc("NV12")).has_value());
    EXPECT_FALSE(ShmFormatLayout(FourCc("C8  ")).has_value());
}

}  // namespace
}  // namespace qtdesktop::wayland
