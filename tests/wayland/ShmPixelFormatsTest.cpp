// The pixel formats a compositor may hand out for a screen copy, each decoded into pixel words.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/wayland/OutputTransform.h"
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

// A 3 x 4 buffer with a gap after each row, copied onto a 5 x 3 snapshot: the buffer's rows in
// order, or bottom row first when the compositor flags it as inverted; what lies beyond the
// buffer (columns 3 and 4) keeps its value, and the buffer's last row has no room.
TEST(CopyBuffer, CopiesRowByRowUprightOrInverted) {
    constexpr core::Size kBuffer{3, 4};
    constexpr std::ptrdiff_t kStride = 3 * 4 + 8;
    std::vector<std::uint8_t> memory(kStride * kBuffer.height, 0xEE);
    auto word = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint32_t>(0x100000 * (y + 1) + 0x10 * (x + 1)); };
    for (std::int32_t y = 0; y < kBuffer.height; ++y)
        for (std::int32_t x = 0; x < kBuffer.width; ++x) {
            const std::uint32_t w = word(x, y);
            for (int b = 0; b < 4; ++b) memory[y * kStride + x * 4 + b] = static_cast<std::uint8_t>(w >> (8 * b));
        }
    const auto layout = ShmFormatLayout(1);
    ASSERT_TRUE(layout.has_value());
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "upright");
        std::vector<std::uint32_t> snapshot(5 * 3, 0x00FFFFFF);
        CopyBuffer(memory.data(), kStride, kBuffer, inverted, *layout, OutputTransform::Normal,
                   core::ImageView(snapshot.data(), 5, 3, core::RowOrder::TopDown));
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 5; ++x) {
                const std::uint32_t expected = x < 3 ? word(x, inverted ? kBuffer.height - 1 - y : y) : 0x00FFFFFF;
                EXPECT_EQ(snapshot[y * 5 + x] & 0x00FFFFFF, expected) << "at " << x << ", " << y;
            }
    }
}

// A turned or mirrored output hands out its buffer as the screen shows it physically; the copy
// turns it back into what the user sees. Buffer (3 x 2, letters for pixels):
//   a b c
//   d e f
// Each row: the transform, whether the buffer is flagged inverted, and the picture row by row.
// Checked against sway 1.7, whose screen copy of an output in each transform, turned back this
// way, equals grim's picture of the desktop. (Sway's configuration counts quarter turns the
// other way round: its "90" is announced as 270.)
struct TransformCase {
    const char* name;
    OutputTransform transform;
    bool yInverted;
    core::Size picture;
    const char* pixels;
};

class CopyTurnedBuffer : public ::testing::TestWithParam<TransformCase> {};

TEST_P(CopyTurnedBuffer, GivesThePictureTheUserSees) {
    const TransformCase& c = GetParam();
    constexpr core::Size kBuffer{3, 2};
    const std::uint32_t buffer[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    const auto layout = ShmFormatLayout(1);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(PictureSize(kBuffer, c.transform), c.picture);
    // One column and one row more than the picture: they keep their value.
    const std::int32_t width = c.picture.width + 1;
    const std::int32_t height = c.picture.height + 1;
    std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(width * height), '.');
    CopyBuffer(reinterpret_cast<const std::uint8_t*>(buffer), 3 * 4, kBuffer, c.yInverted, *layout, c.transform,
               core::ImageView(snapshot.data(), width, height, core::RowOrder::TopDown));
    std::string seen;
    for (std::int32_t y = 0; y < height; ++y) {
        if (y > 0) seen += '/';
        for (std::int32_t x = 0; x < width; ++x) seen += static_cast<char>(snapshot[y * width + x] & 0xFF);
    }
    EXPECT_EQ(seen, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, CopyTurnedBuffer,
    ::testing::Values(TransformCase{"Normal", OutputTransform::Normal, false, {3, 2}, "abc./def./...."},
                      TransformCase{"Turned90", OutputTransform::Turned90, false, {2, 3}, "da./eb./fc./..."},
                      TransformCase{"Turned180", OutputTransform::Turned180, false, {3, 2}, "fed./cba./...."},
                      TransformCase{"Turned270", OutputTransform::Turned270, false, {2, 3}, "cf./be./ad./..."},
                      TransformCase{"Flipped", OutputTransform::Flipped, false, {3, 2}, "cba./fed./...."},
                      TransformCase{"Flipped90", OutputTransform::Flipped90, false, {2, 3}, "ad./be./cf./..."},
                      TransformCase{"Flipped180", OutputTransform::Flipped180, false, {3, 2}, "def./abc./...."},
                      TransformCase{"Flipped270", OutputTransform::Flipped270, false, {2, 3}, "fc./eb./da./..."},
                      TransformCase{"Turned90Inverted", OutputTransform::Turned90, true, {2, 3}, "ad./be./cf./..."}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST(OutputTransformWire, UnknownValuesCountAsNormal) {
    EXPECT_EQ(ToOutputTransform(5), OutputTransform::Flipped90);
    EXPECT_EQ(ToOutputTransform(8), OutputTransform::Normal);
    EXPECT_EQ(ToOutputTransform(-1), OutputTransform::Normal);
}

TEST(ShmPixelFormatsUnknown, PlanarAndIndexedFormatsAreRefused) {
    EXPECT_FALSE(ShmFormatLayout(FourCc("NV12")).has_value());
    EXPECT_FALSE(ShmFormatLayout(FourCc("C8  ")).has_value());
}

}  // namespace
}  // namespace qtdesktop::wayland
