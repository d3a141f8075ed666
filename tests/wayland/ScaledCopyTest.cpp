// Resizing a desktop's picture onto the snapshot: an X11 program on a scaled Wayland output sees
// the X screen's pixels, which the compositor shows scaled up by the output's factor.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/qt/common/ScaledCopy.h"

namespace qtdesktop {
namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A different word at every place, so that a swapped axis or a shifted row shows.
std::uint32_t Original(std::int32_t x, std::int32_t y) { return 0x00010000u * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x); }

struct ScaleCase {
    const char* name;
    core::Size original;     // the picture a program should see (the X screen)
    int factor;              // the output's scale: the compositor shows each pixel factor x factor times
    core::Size destination;  // the snapshot, which may be larger or smaller than the original
};

class ScaledCopyCase : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledCopyCase, ShrinkingTheDevicePictureGivesBackTheOriginalPixels) {
    const ScaleCase& c = GetParam();
    const core::Size device{c.original.width * c.factor, c.original.height * c.factor};
    // Rows wider than the picture, as a compositor's buffer may have them.
    const std::ptrdiff_t stride = device.width + 3;
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(stride * device.height), kUntouched);
    for (std::int32_t y = 0; y < device.height; ++y)
        for (std::int32_t x = 0; x < device.width; ++x) shown[y * stride + x] = Original(x / c.factor, y / c.factor);

    std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(c.destination.width * c.destination.height), kUntouched);
    const core::ImageView destination(snapshot.data(), c.destination.width, c.destination.height, core::RowOrder::TopDown);
    CopyScaled({shown.data(), stride, device}, c.original, destination);

    int wrong = 0;
    for (std::int32_t y = 0; y < c.destination.height; ++y)
        for (std::int32_t x = 0; x < c.destination.width; ++x) {
            const bool inside = x < c.original.width && y < c.original.height;
            const std::uint32_t expected = inside ? Original(x, y) : kUntouched;
            if (destination.At(x, y).bits != expected && ++wrong <= 5)
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << destination.At(x, y).bits << " instead of "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledCopyCase,
    ::testing::Values(ScaleCase{"SameSize", {7, 5}, 1, {7, 5}}, ScaleCase{"Twice", {7, 5}, 2, {7, 5}},
                      ScaleCase{"ThreeTimes", {5, 4}, 3, {5, 4}}, ScaleCase{"IntoALargerSnapshot", {7, 5}, 2, {9, 8}},
                      ScaleCase{"IntoASmallerSnapshot", {7, 5}, 2, {4, 3}},
                      // The case that was wrong: the X screen 1024 x 768 on a 2048 x 1536 output.
                      ScaleCase{"XScreenAtScaleTwo", {1024, 768}, 2, {1024, 768}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ScaledCopy, UnevenFactorsTakeThePixelUnderEachCorner) {
    // Three pixels shrunk to two and two stretched to three, on both axes at once.
    const std::uint32_t three[3] = {0xA, 0xB, 0xC};
    std::uint32_t two[2] = {kUntouched, kUntouched};
    CopyScaled({three, 1, {3, 1}}, {2, 1}, core::ImageView(two, 2, 1, core::RowOrder::TopDown));
    EXPECT_EQ(two[0], 0xAu);
    EXPECT_EQ(two[1], 0xBu);

    const std::uint32_t column[2] = {0x1, 0x2};
    std::uint32_t stretched[3] = {kUntouched, kUntouched, kUntouched};
    CopyScaled({column, 1, {1, 2}}, {1, 3}, core::ImageView(stretched, 1, 3, core::RowOrder::TopDown));
    EXPECT_EQ(stretched[0], 0x1u);
    EXPECT_EQ(stretched[1], 0x1u);
    EXPECT_EQ(stretched[2], 0x2u);
}

TEST(ScaledCopy, BottomUpSnapshotGetsTheTopRowOnTop) {
    // One column of two pixels, each shown twice as tall.
    const std::uint32_t shown[4] = {0x1, 0x1, 0x2, 0x2};
    std::uint32_t memory[2] = {kUntouched, kUntouched};
    const core::ImageView destination(memory, 1, 2, core::RowOrder::BottomUp);
    CopyScaled({shown, 1, {1, 4}}, {1, 2}, destination);
    EXPECT_EQ(destination.At(0, 0).bits, 0x1u);
    EXPECT_EQ(destination.At(0, 1).bits, 0x2u);
}

}  // namespace
}  // namespace qtdesktop
