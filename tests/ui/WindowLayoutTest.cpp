#include "ui/WindowLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The window's geometry for the screens the picker is known to meet, written out by hand.
struct LayoutCase {
    std::string name;
    core::Size screen;
    core::Size window;     // outer size, frame included
    core::Size preview;
    core::Rect view;       // where the magnifier image is stretched to
    core::Rect frame;      // the black outline
    core::Rect tracking;   // where a drag moves the magnifier
};

class WindowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTest, SizesAndRectanglesFollowTheScreen) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(window_layout::WindowSize(c.screen), c.window);
    EXPECT_EQ(window_layout::PreviewSize(c.screen), c.preview);
    EXPECT_EQ(window_layout::PreviewRect(c.preview), core::Rect::FromLTRB(0, 40, c.preview.width, c.preview.height + 40));
    EXPECT_EQ(window_layout::MagnifiedViewRect(c.preview), c.view);
    EXPECT_EQ(window_layout::MagnifiedViewFrame(c.screen), c.frame);
    EXPECT_EQ(window_layout::MagnifierTrackingArea(c.preview), c.tracking);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowLayoutTest,
    ::testing::Values(
        LayoutCase{"Screen1024x768", {1024, 768}, {607, 336}, {341, 256}, {342, 40, 597, 296}, {341, 39, 598, 296}, {0, 40, 342, 297}},
        LayoutCase{"Screen1280x1024", {1280, 1024}, {777, 421}, {426, 341}, {427, 40, 767, 381}, {426, 39, 768, 381}, {0, 40, 427, 382}},
        LayoutCase{"Screen1920x1080", {1920, 1080}, {1010, 440}, {640, 360}, {641, 40, 1000, 400}, {640, 39, 1001, 400}, {0, 40, 641, 401}},
        LayoutCase{"Screen800x600", {800, 600}, {476, 280}, {266, 200}, {267, 40, 466, 240}, {266, 39, 467, 240}, {0, 40, 267, 241}},
        // A width that is no multiple of 3.
        LayoutCase{"Screen1366x768", {1366, 768}, {721, 336}, {455, 256}, {456, 40, 711, 296}, {455, 39, 712, 296}, {0, 40, 456, 297}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A window point over the preview picks the top-left pixel of its 3 x 3 block; the point left of
// the window maps left of the snapshot, where the read fails.
TEST(WindowLayout, PickedSnapshotPointIsTheBlocksTopLeft) {
    EXPECT_EQ(window_layout::PickedSnapshotPoint({0, 40}), (core::Point{0, 0}));
    EXPECT_EQ(window_layout::PickedSnapshotPoint({340, 295}), (core::Point{1020, 765}));
    EXPECT_EQ(window_layout::PickedSnapshotPoint({-1, 41}), (core::Point{-3, 3}));
    EXPECT_EQ(window_layout::PickedSnapshotPoint({10, 39}), (core::Point{30, -3}));
}

}  // namespace
