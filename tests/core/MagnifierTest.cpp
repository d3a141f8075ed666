/*
 * Checks the extraction of a magnifier window from a source image against a slow pixel-by-pixel
 * model. Each origin and target size runs with both row orders, and the target is filled
 * beforehand so that a pixel left unwritten shows. The single examples then pin down concrete
 * positions, the right edge of a wide source and an empty source.
 */
#include "core/Magnifier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "tests/core/TestImage.h"

namespace core::test {
namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// Every source word is distinct and non-zero (the fourth byte too), so black and misplaced
// copies both show.
std::uint32_t SourceWord(std::int32_t x, std::int32_t y) {
    // Column and row occupy separate bits as long as the row stays below 4096, so (1, 2) gives
    // 0xAB001002.
    return 0xAB000000u | static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y);
}

void FillSource(TestImage& source) {
    source.FillWith(SourceWord);
}

struct OriginCase {
    std::string name;
    // Source position that lands on the target's top left pixel; it may lie outside the source on
    // any side.
    std::int32_t left;
    std::int32_t top;
    std::int32_t width = 120;
    std::int32_t height = 120;
};

// The source is 200 x 150.
const OriginCase OriginCases[] = {
    {"StartOrigin", 0, 0},
    {"PickedTopLeftCorner", -60, -60},
    {"ReachingPastRightAndBottom", 140, 100},
    {"OneColumnVisibleFromTheLeft", -118, 0},
    {"OneRowVisibleFromAbove", 30, -118},
    {"WhollyLeft", -119, 0},
    {"WhollyAbove", 0, -119},
    {"AtSourceWidth", 200, 0},
    {"AtSourceHeight", 0, 150},
    {"SmallestOrigin", Min, Min},
    {"LargestOrigin", Max, Max},
    {"SmallestLeftLargestTop", Min, Max},
    {"LargestLeftInsideTop", Max, 10},
    {"NearLargestLeft", Max - 100, 0},
    {"NonSquareTarget", 10, 20, 7, 4},
    {"TallTarget", 190, 5, 3, 40},
    {"OnePixelTarget", 0, 0, 1, 1},
    {"TwoByTwoTarget", 5, 5, 2, 2},
    {"TargetLargerThanSource", -10, -10, 260, 170},
};

std::uint32_t Expected(const OriginCase& c, const TestImage& source, std::int32_t i, std::int32_t j) {
    // The target's last column and row stay black. With width 120 and left -118, column 118 still
    // shows source column 0; at -119 nothing is left to show.
    if (i >= c.width - 1 || j >= c.height - 1) return 0;
    // Added in 64 bits, because an origin at the largest 32-bit value would overflow as soon as
    // the column is added.
    const std::int64_t x = std::int64_t{c.left} + i;
    const std::int64_t y = std::int64_t{c.top} + j;
    if (x < 0 || y < 0 || x >= source.Width() || y >= source.Height()) return 0;
    return source(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

class CoreMagnifier : public testing::TestWithParam<std::tuple<OriginCase, RowOrder>> {};

TEST_P(CoreMagnifier, CopiesTheClippedWindowOverBlack) {
    const auto& [c, order] = GetParam();
    // Source and target get opposite row orders here, so a copy that assumes they match gives a
    // flipped picture. The next test uses equal orders.
    TestImage source(200, 150, order == RowOrder::TopDown ? RowOrder::BottomUp : RowOrder::TopDown);
    FillSource(source);
    TestImage target(c.width, c.height, order);
    target.FillRandom(3);

    ExtractMagnifier(source.View(), c.left, c.top, target.View());

    for (std::int32_t j = 0; j < c.height; ++j)
        for (std::int32_t i = 0; i < c.width; ++i)
            ASSERT_EQ(target(i, j), Expected(c, source, i, j)) << i << ", " << j;
}

TEST_P(CoreMagnifier, RepeatsExactlyWhateverTheTargetHeld) {
    const auto& [c, order] = GetParam();
    TestImage source(200, 150, order);
    FillSource(source);
    // The two targets start out different, so a word the extraction fails to write makes them
    // unequal.
    TestImage first(c.width, c.height, order, 0xFFFFFFFFu);
    TestImage second(c.width, c.height, order);
    second.FillRandom(4);

    ExtractMagnifier(source.View(), c.left, c.top, first.View());
    ExtractMagnifier(source.View(), c.left, c.top, second.View());

    EXPECT_EQ(first.Pixels(), second.Pixels());
}

INSTANTIATE_TEST_SUITE_P(Origins, CoreMagnifier,
                         testing::Combine(testing::ValuesIn(OriginCases),
                                          testing::Values(RowOrder::TopDown, RowOrder::BottomUp)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == RowOrder::TopDown ? "_TopDown" : "_BottomUp");
                         });

TEST(CoreMagnifierExamples, PickedPixelLandsAtSixtySixty) {
    TestImage source(200, 150, RowOrder::BottomUp);
    FillSource(source);
    TestImage target(120, 120, RowOrder::BottomUp, 0x12345678u);

    ExtractMagnifier(source.View(), -60, -60, target.View());

    // Target position 60 with origin -60 is source position 0, and 118 is source position 58.
    EXPECT_EQ(target(60, 60), SourceWord(0, 0));
    EXPECT_EQ(target(118, 118), SourceWord(58, 58));
    EXPECT_EQ(target(59, 60), 0u);
    EXPECT_EQ(target(60, 59), 0u);
    // Source pixel (59, 59) exists, but this is the last row and column, which stay black.
    EXPECT_EQ(target(119, 119), 0u);
}

TEST(CoreMagnifierExamples, RightmostOriginOnA1024WideScreen) {
    TestImage source(1024, 768, RowOrder::BottomUp);
    FillSource(source);
    TestImage target(120, 120, RowOrder::BottomUp);

    // 1024 - 963 = 61 source columns remain, so target columns 0 to 60 are filled and the rest are
    // black.
    ExtractMagnifier(source.View(), 963, 300, target.View());

    // Stops before row 119, the target's last, which holds no source pixels.
    for (std::int32_t j = 0; j < 119; ++j) {
        for (std::int32_t i = 0; i <= 60; ++i) ASSERT_EQ(target(i, j), SourceWord(963 + i, 300 + j)) << i << ", " << j;
        for (std::int32_t i = 61; i < 120; ++i) ASSERT_EQ(target(i, j), 0u) << i << ", " << j;
    }
}

TEST(CoreMagnifierExamples, EmptySourceGivesBlack) {
    TestImage source(0, 0, RowOrder::TopDown);
    TestImage target(5, 3, RowOrder::TopDown, 0xFFFFFFFFu);

    ExtractMagnifier(source.View(), 0, 0, target.View());

    for (std::uint32_t word : target.Pixels()) EXPECT_EQ(word, 0u);
}

}  // namespace
}  // namespace core::test
