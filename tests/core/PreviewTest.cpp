/*
 * Checks the reduction that turns each 3 x 3 source block into one preview pixel holding, per
 * colour channel, a weighted mean rounded down, with the top byte cleared. Each test paints a
 * source image, runs the build function carried in the test parameter and compares pixels
 * addressed from the top row down, whatever the storage order. One group feeds hand-computed
 * blocks to the implementations; the other covers row order, leftover columns and rows, and
 * oversize or empty destinations. Where an oversize case uses random input, the scalar build
 * supplies the expected pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "core/Preview.h"
#include "tests/core/PreviewVariants.h"
#include "tests/core/TestImage.h"

namespace core::test {
namespace {

// The top byte is non-zero while a reduced pixel has a zero there, so a pixel left unwritten
// cannot pass for a result.
constexpr std::uint32_t Sentinel = 0xDEADBEEFu;
// Eleven blocks in a row: eight go through a vector step, three through the leftover path.
constexpr std::int32_t RepeatedBlocks = 11;

class CorePreview : public testing::TestWithParam<PreviewVariant> {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so the AVX2 build is not called
        // on a processor without those instructions.
        if (!VariantRunsHere(GetParam())) GTEST_SKIP() << "the processor lacks AVX2";
    }
    void Build(const TestImage& source, const TestImage& destination) const {
        GetParam().build(source.View(), destination.View());
    }
};

using Block = std::array<std::array<std::uint32_t, 3>, 3>;  // [dy][dx]

Block Uniform(std::uint32_t word) {
    return {{{word, word, word}, {word, word, word}, {word, word, word}}};
}

// The block is taken by value, so the constants it starts from stay unchanged. The column comes
// before the row here although the array is indexed row first: WithSample(Black, 2, 0, w) sets the
// top right sample.
Block WithSample(Block block, int dx, int dy, std::uint32_t word) {
    block[dy][dx] = word;
    return block;
}

struct BlockCase {
    std::string name;
    Block block;
    std::uint32_t expected;
};

// These constants are initialised in the order they stand, so Black has to come before the blocks
// derived from it.
const Block Black = Uniform(0);
const Block WhiteRightColumn = WithSample(WithSample(WithSample(Black, 2, 0, 0xFFFFFF), 2, 1, 0xFFFFFF), 2, 2, 0xFFFFFF);
const Block WhiteRightColumnAndBottomRow = WithSample(WithSample(WhiteRightColumn, 0, 2, 0xFFFFFF), 1, 2, 0xFFFFFF);

// The expected values follow from weights of 60 for a corner, 75 for an edge middle and 80 for the
// centre, 620 in all, with the division rounding down. A white centre gives 80 * 255 / 620 = 32.9,
// so 0x20; a corner gives 24.7, so 0x18; an edge middle gives 30.8, so 0x1E. The right column plus
// the bottom row weighs 330 and gives 135.7, so 0x87. Ones with a zero corner reach 560 / 620 and
// drop to 0.
const BlockCase BlockCases[] = {
    {"AllBlack", Black, 0x000000},
    {"AllWhite", Uniform(0x00FFFFFF), 0x00FFFFFF},
    {"EveryBitSet", Uniform(0xFFFFFFFF), 0x00FFFFFF},
    {"TruncatesOnesWithAZeroCorner", WithSample(Uniform(0x010101), 0, 0, 0), 0x000000},
    {"TruncatesTwoFiftyFoursWithABrighterCentre", WithSample(Uniform(0xFEFEFE), 1, 1, 0xFFFFFF), 0xFEFEFE},
    {"BrightCentre", WithSample(Black, 1, 1, 0xFFFFFF), 0x202020},
    {"BrightCorner", WithSample(Black, 2, 2, 0xFFFFFF), 0x181818},
    {"BrightEdgeMiddle", WithSample(Black, 1, 0, 0xFFFFFF), 0x1E1E1E},
    {"BrightLeftEdgeMiddle", WithSample(Black, 0, 1, 0xFFFFFF), 0x1E1E1E},
    {"PureRed", Uniform(0x00FF0000), 0x00FF0000},
    {"ChannelsStayApart", WithSample(WithSample(Black, 1, 1, 0x00FF0000), 0, 0, 0x000000FF), 0x00200018},
    {"FourthByteIgnored", Uniform(0xFF000000), 0x000000},
    {"FourthByteIgnoredBesideColour", WithSample(Uniform(0x7F123456), 1, 1, 0x00123456), 0x00123456},
    {"WhiteRightColumnOnBlack", WhiteRightColumn, 0x505050},
    {"WhiteRightColumnAndBottomRowOnBlack", WhiteRightColumnAndBottomRow, 0x878787},
};

// The parameter is a pair of variant and block, so CorePreview's SetUp cannot serve here and the
// test body checks the processor itself.
class CorePreviewBlock : public testing::TestWithParam<std::tuple<PreviewVariant, BlockCase>> {};

TEST_P(CorePreviewBlock, ReducesToTheTruncatedWeightedMean) {
    const PreviewVariant& variant = std::get<0>(GetParam());
    const BlockCase& testCase = std::get<1>(GetParam());
    if (!VariantRunsHere(variant)) GTEST_SKIP() << "the processor lacks AVX2";
    TestImage source(3 * RepeatedBlocks, 3, RowOrder::BottomUp);
    // x % 3 repeats the block along the row, so all eleven results must agree, on both sides of
    // the point where the leftover path takes over.
    source.FillWith([&](std::int32_t x, std::int32_t y) { return testCase.block[y][x % 3]; });
    TestImage preview(RepeatedBlocks, 1, RowOrder::TopDown, Sentinel);

    variant.build(source.View(), preview.View());

    for (std::int32_t x = 0; x < RepeatedBlocks; ++x) EXPECT_EQ(preview(x, 0), testCase.expected) << "block " << x;
}

INSTANTIATE_TEST_SUITE_P(Variants, CorePreviewBlock,
                         testing::Combine(testing::ValuesIn(AllPreviewVariants()), testing::ValuesIn(BlockCases)),
                         [](const auto& info) {
                             // Gives names such as Scalar_AllBlack. GoogleTest needs them unique
                             // within the suite and made of letters, digits and underscores, so
                             // new case names must keep to that.
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

TEST_P(CorePreview, UniformBlockKeepsEveryValue) {
    // Block v holds v in blue, 255 - v in green and a third pattern in red.
    TestImage source(3 * 256, 3, RowOrder::TopDown);
    // For v = 100 the word is 0xA5BC9B64: red is 700 & 0xFF = 188, green 155 and blue 100. The
    // mean of nine equal samples is the sample itself, so a division that loses one anywhere in
    // the range shows up.
    auto word = [](std::uint32_t v) { return (0xA5u << 24) | (((v * 7) & 0xFF) << 16) | ((255 - v) << 8) | v; };
    source.FillWith([&](std::int32_t x, std::int32_t) { return word(static_cast<std::uint32_t>(x / 3)); });
    TestImage preview(256, 1, RowOrder::TopDown, Sentinel);

    Build(source, preview);

    for (std::uint32_t v = 0; v < 256; ++v) EXPECT_EQ(preview(static_cast<std::int32_t>(v), 0), word(v) & 0x00FFFFFF) << v;
}

TEST_P(CorePreview, RowZeroIsTheTopInEitherOrder) {
    for (RowOrder sourceOrder : {RowOrder::TopDown, RowOrder::BottomUp}) {
        for (RowOrder previewOrder : {RowOrder::TopDown, RowOrder::BottomUp}) {
            SCOPED_TRACE(std::string(OrderName(sourceOrder)) + " to " + OrderName(previewOrder));
            // White top block row and a grey third one over black.
            TestImage source(3 * RepeatedBlocks, 9, sourceOrder);
            // The three block rows differ, so an upside-down result would show 0x404040 at the top
            // instead of white.
            source.FillWith([](std::int32_t, std::int32_t y) { return y < 3 ? 0xFFFFFFu : y >= 6 ? 0x404040u : 0u; });
            TestImage preview(RepeatedBlocks, 3, previewOrder, Sentinel);

            Build(source, preview);

            for (std::int32_t x = 0; x < RepeatedBlocks; ++x) {
                EXPECT_EQ(preview(x, 0), 0xFFFFFFu);
                EXPECT_EQ(preview(x, 1), 0u);
                EXPECT_EQ(preview(x, 2), 0x404040u);
            }
        }
    }
}

TEST_P(CorePreview, RewritesEveryPixelAndRepeatsExactly) {
    TestImage source(100, 31, RowOrder::BottomUp);
    source.FillRandom(7);
    // The two destinations start with different contents, so a pixel that is skipped, or mixed
    // with what was there before, would differ between them.
    TestImage first(33, 10, RowOrder::BottomUp, Sentinel);
    TestImage second(33, 10, RowOrder::BottomUp);
    second.FillRandom(8);

    Build(source, first);
    Build(source, second);

    EXPECT_EQ(first.Pixels(), second.Pixels());
    for (std::uint32_t word : first.Pixels()) ASSERT_EQ(word >> 24, 0u) << std::hex << word;
}

// Sizes whose leftover columns and rows the reduction must never read.
struct UnreadCase {
    std::int32_t width;
    std::int32_t height;
};

// Each size leaves one or two columns and one or two rows over. 25 x 7 holds 8 x 2 whole blocks
// with one of each to spare; the last height works out as 32 * 3 + 1 = 97.
const UnreadCase UnreadCases[] = {{25, 7}, {26, 8}, {28, 10}, {50, 5}, {1024, 8}, {1280, 1024 / 32 * 3 + 1}};

TEST_P(CorePreview, LeftoverColumnsAndRowsPlayNoPart) {
    for (const UnreadCase& c : UnreadCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TestImage source(c.width, c.height, RowOrder::BottomUp);
        source.FillRandom(11);
        TestImage before(c.width / 3, c.height / 3, RowOrder::TopDown);
        Build(source, before);

        // 3 * (c.width / 3) is the first column past the last whole block: 24 for a width of 25.
        for (std::int32_t y = 0; y < c.height; ++y)
            for (std::int32_t x = 3 * (c.width / 3); x < c.width; ++x) source(x, y) = ~source(x, y);
        for (std::int32_t y = 3 * (c.height / 3); y < c.height; ++y)
            for (std::int32_t x = 0; x < c.width; ++x) source(x, y) = ~source(x, y);
        TestImage after(c.width / 3, c.height / 3, RowOrder::TopDown);
        Build(source, after);

        EXPECT_EQ(before.Pixels(), after.Pixels());
    }
}

TEST_P(CorePreview, ReadsExactlyTheBlocksOf1024By768) {
    // Column 1023 lies beyond the last block; row 767 is the bottom row of the last block row.
    TestImage source(1024, 768, RowOrder::BottomUp);
    TestImage preview(341, 256, RowOrder::BottomUp);
    // The last block covers columns 1020 to 1022, so reading this column would make preview column
    // 340 non-zero above the bottom row.
    for (std::int32_t y = 0; y < 768; ++y) source(1023, y) = 0xFFFFFF;
    for (std::int32_t x = 0; x < 1024; ++x) source(x, 767) = 0xFFFFFF;

    Build(source, preview);

    // In block row 255 only the lowest samples are white: two corners and an edge middle, weighing
    // 60 + 75 + 60 = 195.
    for (std::int32_t y = 0; y < 256; ++y)
        for (std::int32_t x = 0; x < 341; ++x)
            ASSERT_EQ(preview(x, y), y == 255 ? 0x505050u : 0u) << x << ", " << y;  // 195 * 255 / 620 = 80.2
}

// Destinations that are too large, or sources too small to hold a block.
struct OversizeCase {
    std::int32_t sourceWidth;
    std::int32_t sourceHeight;
    std::int32_t previewWidth;
    std::int32_t previewHeight;
};

// The first three sources and the last hold no whole block, so the destination must stay as it
// was. The others are partly filled: 26 x 8 into 9 x 3 has 8 x 2 blocks, which leaves column 8 and
// row 2 alone.
const OversizeCase OversizeCases[] = {
    {2, 2, 1, 1},   {2, 9, 1, 3},   {9, 2, 3, 1},    {26, 8, 9, 3},  {24, 9, 8, 4},
    {24, 9, 9, 3},  {50, 10, 40, 7}, {5, 5, 4, 4},   {3, 3, 2, 2},   {0, 0, 3, 3},
};

TEST_P(CorePreview, OversizeDestinationReducesOnlyWholeBlocks) {
    for (const OversizeCase& c : OversizeCases) {
        for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
            SCOPED_TRACE(std::to_string(c.sourceWidth) + " x " + std::to_string(c.sourceHeight) + " into " +
                         std::to_string(c.previewWidth) + " x " + std::to_string(c.previewHeight) + ", " +
                         OrderName(order));
            TestImage source(c.sourceWidth, c.sourceHeight, order);  // exactly sized: ASan sees any overrun
            source.FillRandom(5);
            const std::int32_t blocks = c.sourceWidth / 3;
            const std::int32_t blockRows = c.sourceHeight / 3;
            TestImage exact(blocks, blockRows, RowOrder::TopDown);
            BuildPreviewScalar(source.View(), exact.View());
            TestImage preview(c.previewWidth, c.previewHeight, order, Sentinel);

            Build(source, preview);

            // Pixels outside the whole blocks must still hold Sentinel. The bounds test also
            // guards the read of exact, which has no memory behind it when the source holds no
            // block.
            for (std::int32_t y = 0; y < c.previewHeight; ++y)
                for (std::int32_t x = 0; x < c.previewWidth; ++x)
                    ASSERT_EQ(preview(x, y), x < blocks && y < blockRows ? exact(x, y) : Sentinel) << x << ", " << y;
        }
    }
}

TEST_P(CorePreview, EmptyDestinationReadsNothing) {
    // One word of memory posing as a 300 x 300 source: under AddressSanitizer any read past
    // that word is reported.
    std::uint32_t word = 0x123456;
    const ImageView source(&word, 300, 300, RowOrder::TopDown);
    // Each dimension is zero on its own, then both together, so a check of only one of them would
    // not be enough.
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        TestImage preview(width, height, RowOrder::TopDown);
        GetParam().build(source, preview.View());
    }
    EXPECT_EQ(word, 0x123456u);
}

INSTANTIATE_TEST_SUITE_P(Variants, CorePreview, testing::ValuesIn(AllPreviewVariants()), VariantName);

}  // namespace
}  // namespace core::test
