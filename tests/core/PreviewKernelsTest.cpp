// The vectorised reductions against the scalar reference, word for word.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "core/Preview.h"
#include "tests/core/PreviewVariants.h"
#include "tests/core/TestImage.h"

namespace core::test {
namespace {

// A named rule for filling a source image. The generator is passed in so that the random contents
// draw from one seeded sequence; the others depend on the position alone or on nothing.
struct Content {
    std::string name;
    std::function<std::uint32_t(std::mt19937&, std::int32_t x, std::int32_t y)> word;
};

// The parameter is a reference to an array of exactly four bytes, which keeps the index from the
// remainder by 4 in range.
std::uint32_t FromBytes(std::mt19937& random, const std::uint8_t (&choices)[4]) {
    std::uint32_t word = 0;
    // Each byte is drawn separately, so the channels of one pixel mix low and high extremes.
    for (int i = 0; i < 4; ++i) word = (word << 8) | choices[random() % 4];
    return word;
}

const Content Contents[] = {
    {"random", [](std::mt19937& r, std::int32_t, std::int32_t) { return static_cast<std::uint32_t>(r()); }},
    {"every bit set", [](std::mt19937&, std::int32_t, std::int32_t) { return 0xFFFFFFFFu; }},
    {"bytes 0, 1, 254, 255",
     [](std::mt19937& r, std::int32_t, std::int32_t) {
         static constexpr std::uint8_t extremes[4] = {0, 1, 254, 255};
         return FromBytes(r, extremes);
     }},
    // Neighbours as different as they can be, so a sample taken from the wrong column or row shows.
    {"checkerboard",
     [](std::mt19937&, std::int32_t x, std::int32_t y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0u; }},
    {"channel ramps",
     [](std::mt19937&, std::int32_t x, std::int32_t y) {
         // Each channel changes at its own rate and wraps at 256: the lowest byte is 255 at x = 51
         // and 4 at x = 52.
         return static_cast<std::uint32_t>(((x * 5) & 0xFF) | ((y * 11) & 0xFF) << 8 | ((x * y) & 0xFF) << 16 |
                                           0x80u << 24);
     }},
};

struct Shape {
    std::int32_t width;
    std::int32_t height;
};

// Widths around whole vector steps (4 and 8 blocks, 12 and 24 columns) with 0, 1 or 2 columns
// over, sizes below one block, and non-square sizes.
const Shape Shapes[] = {
    {1, 1},   {2, 2},   {3, 3},    {4, 5},    {5, 4},    {8, 3},    {3, 8},     {11, 4},   {12, 3},
    {13, 4},  {14, 5},  {23, 3},   {24, 3},   {25, 4},   {26, 5},   {27, 6},    {36, 7},   {47, 8},
    {48, 9},  {49, 10}, {50, 11},  {72, 3},   {73, 2},   {95, 14},  {96, 15},   {97, 16},  {98, 17},
    {120, 1}, {1, 120}, {241, 31}, {333, 52}, {1024, 38}, {1026, 40}, {64, 767},
};

class CorePreviewKernels : public testing::TestWithParam<PreviewVariant> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so no instruction the processor
        // lacks is ever executed.
        if (!VariantRunsHere(GetParam())) GTEST_SKIP() << "the processor lacks AVX2";
    }
};

TEST_P(CorePreviewKernels, MatchTheReferenceWordForWord) {
    // The fixed seed makes a failure repeatable. The generator is not reset between shapes, so the
    // random images differ from one to the next.
    std::mt19937 random(2024);
    for (const Shape& shape : Shapes) {
        for (const Content& content : Contents) {
            for (RowOrder sourceOrder : {RowOrder::TopDown, RowOrder::BottomUp}) {
                // The preview gets the opposite row order, so a reduction that steps through both
                // images in the same direction is caught.
                const RowOrder previewOrder = sourceOrder == RowOrder::TopDown ? RowOrder::BottomUp : RowOrder::TopDown;
                SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + ", " +
                             content.name + ", " + OrderName(sourceOrder));
                TestImage source(shape.width, shape.height, sourceOrder);
                source.FillWith([&](std::int32_t x, std::int32_t y) { return content.word(random, x, y); });
                // A preview side is the source side divided by 3, rounded down: 26 x 5 gives 8 x
                // 1, and the two leftover columns and rows must not affect the result. Sources
                // below 3 pixels on a side give an empty preview, which the reductions must also
                // accept.
                TestImage expected(shape.width / 3, shape.height / 3, RowOrder::TopDown);
                BuildPreviewScalar(source.View(), expected.View());
                // Filled in advance, so that a word the reduction leaves unwritten differs from
                // the reference.
                TestImage actual(shape.width / 3, shape.height / 3, previewOrder, 0xA5A5A5A5u);

                GetParam().build(source.View(), actual.View());

                ASSERT_EQ(actual.Pixels(), expected.Pixels());
            }
        }
    }
}

TEST_P(CorePreviewKernels, MatchTheReferenceOnAFullScreen) {
    // Here both images are bottom-up, the pairing that the test above leaves out.
    TestImage source(1920, 1080, RowOrder::BottomUp);
    source.FillRandom(99);
    TestImage expected(640, 360, RowOrder::BottomUp);
    BuildPreviewScalar(source.View(), expected.View());
    TestImage actual(640, 360, RowOrder::BottomUp);

    GetParam().build(source.View(), actual.View());

    EXPECT_EQ(actual.Pixels(), expected.Pixels());
}

std::vector<PreviewVariant> VectorisedVariants() {
    std::vector<PreviewVariant> variants;
    // The scalar build is the reference itself, so comparing it would prove nothing.
    for (PreviewVariant& v : AllPreviewVariants())
        if (v.name != "Scalar") variants.push_back(v);
    return variants;
}

INSTANTIATE_TEST_SUITE_P(Variants, CorePreviewKernels, testing::ValuesIn(VectorisedVariants()), VariantName);

}  // namespace
}  // namespace core::test
