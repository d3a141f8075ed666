/*
 * Drives simulated presses, moves and releases against Form1 on a 1024 x 768 desktop and checks
 * the readout, the tracking flag and the magnifier's origin. Each test calls Start before it
 * touches Form1. A window point (x, y) over the preview stands for snapshot point (3x, 3(y - 40)),
 * and the magnifier's origin is that point less 60 on both axes, so origins may be negative near
 * the snapshot's edge.
 */
#include "SimWindowFixture.h"

#include <optional>

#include "ui/WindowLayout.h"

namespace {

// 1024 x 768: the preview is 341 x 256 at (0, 40).
constexpr std::int32_t PW = 341, PH = 256;

// Takes snapshot coordinates, not window ones, and does no range check. The mask drops the top
// byte, so that only the colour is compared.
std::uint32_t SnapshotPixel(std::int32_t x, std::int32_t y) { return Form1->Snapshot()->View().Row(y)[x] & 0xFFFFFF; }

// One left press and what it must leave behind. snapshotPoint counts only when the source is
// Snapshot; the other cases leave it empty.
struct PressCase {
    const char* name;
    core::Point press;
    // What the readout shows: a snapshot pixel, the window's own pixel, or white for a failed read.
    enum class Source { Snapshot, Window, White } source;
    core::Point snapshotPoint;
    std::optional<core::Point> zoomOrigin;  // none: the magnifier stays where it was
};

class PressTest : public SimWindowTest, public ::testing::WithParamInterface<PressCase> {};

// The checks follow the press with no move between, so the press itself must take the sample.
// Tracking is expected even where the press leaves the magnifier alone, as in the top band.
TEST_P(PressTest, LeftPressSamplesAtOnce) {
    const PressCase& c = GetParam();
    Start({1024, 768});
    // The copy starts at Row(119) because the rows lie bottom-up in memory: the last row has the
    // lowest address, and 120 * 120 pixels from there cover the whole image.
    std::vector<std::uint32_t> zoomBefore(Form1->Zoom()->View().Row(119), Form1->Zoom()->View().Row(119) + 120 * 120);
    PressAt(c.press.x, c.press.y);
    EXPECT_TRUE(Form1->IsTracking());
    std::string expected;
    switch (c.source) {
        case PressCase::Source::Snapshot: expected = ReadoutOf(SnapshotPixel(c.snapshotPoint.x, c.snapshotPoint.y)); break;
        case PressCase::Source::Window: expected = ReadoutOf(Shown(c.press.x, c.press.y)); break;
        case PressCase::Source::White: expected = "#FFFFFF"; break;
    }
    EXPECT_EQ(Readout(), expected);
    // ZoomOrigin gives x for false and y for true.
    core::Point origin{Form1->ZoomOrigin(false), Form1->ZoomOrigin(true)};
    std::vector<std::uint32_t> zoomAfter(Form1->Zoom()->View().Row(119), Form1->Zoom()->View().Row(119) + 120 * 120);
    if (c.zoomOrigin) {
        EXPECT_EQ(origin, *c.zoomOrigin);
        if (c.source == PressCase::Source::Snapshot) {  // the picked pixel lands on magnifier pixel (60, 60)
            EXPECT_EQ(Form1->Zoom()->View().Row(60)[60] & 0xFFFFFF, SnapshotPixel(c.snapshotPoint.x, c.snapshotPoint.y));
        }
    } else {
        // The origin is still at its starting value, and the unchanged pixels show that the
        // magnifier was not redrawn either.
        EXPECT_EQ(origin, (core::Point{0, 0}));
        EXPECT_EQ(zoomAfter, zoomBefore);
    }
}

using S = PressCase::Source;
// The cases sit on both sides of each limit. The magnifier follows one column and one row beyond
// the preview: x = 341 gives origin 3 * 341 - 60 = 963, and y = 296 gives 3 * 256 - 60 = 708,
// though the readout there comes from the window. Rows 39 and 297 are already outside.
INSTANTIATE_TEST_SUITE_P(
    Points, PressTest,
    ::testing::Values(PressCase{"PreviewTopLeft", {0, 40}, S::Snapshot, {0, 0}, core::Point{-60, -60}},
                      PressCase{"PreviewBottomRight", {PW - 1, PH + 39}, S::Snapshot, {3 * PW - 3, 3 * PH - 3},
                                core::Point{3 * PW - 63, 3 * PH - 63}},
                      PressCase{"PreviewInside", {100, 140}, S::Snapshot, {300, 300}, core::Point{240, 240}},
                      PressCase{"FrameColumnRightOfPreview", {PW, 100}, S::Window, {}, core::Point{3 * PW - 60, 120}},
                      PressCase{"RowAbovePreview", {10, 39}, S::Window, {}, std::nullopt},
                      PressCase{"RowBelowPreview", {10, PH + 40}, S::Window, {}, core::Point{-30, 3 * PH - 60}},
                      PressCase{"BelowTheMagnifierRow", {10, PH + 41}, S::Window, {}, std::nullopt},
                      PressCase{"MagnifiedView", {PW + 50, 100}, S::Window, {}, std::nullopt},
                      PressCase{"TopBand", {300, 5}, S::Window, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class TrackingTest : public SimWindowTest {};

// Column 341 is the left edge of the black outline around the magnified view.
TEST_F(TrackingTest, FramePressReadsBlack) {
    Start({1024, 768});
    PressAt(PW, 100);
    EXPECT_EQ(Readout(), "#000000");
}

TEST_F(TrackingTest, DragOutsideThePreviewAndTheWindow) {
    Start({1024, 768});
    PressAt(100, 100);
    // The press at (100, 100) picks snapshot point (300, 180), so this is (240, 120), and none of
    // the moves below may change it.
    const core::Point origin{Form1->ZoomOrigin(false), Form1->ZoomOrigin(true)};
    struct Move {
        core::Point client;
        std::string readout;
    };
    const Move moves[] = {
        {{-1, 100}, "#FFFFFF"},     // left of the window in the preview's rows: the snapshot read fails
        {{-50, 5}, "#FFFFFF"},      // outside the client area
        {{2000, 100}, "#FFFFFF"},   // right of the window
        {{100, -30}, "#FFFFFF"},    // over the caption
        {{120, 15}, "#FFFFFF"},     // over Edit1
        {{20, 20}, "#FFFFFF"},      // over Button1
    };
    for (const Move& m : moves) {
        MoveTo(m.client.x, m.client.y);
        EXPECT_EQ(Readout(), m.readout) << m.client.x << "," << m.client.y;
        EXPECT_EQ((core::Point{Form1->ZoomOrigin(false), Form1->ZoomOrigin(true)}), origin);
    }
    // Back over the preview, the same drag samples again: (5, 45) picks (15, 15).
    MoveTo(5, 45);
    EXPECT_EQ(Readout(), ReadoutOf(SnapshotPixel(15, 15)));
    EXPECT_EQ((core::Point{Form1->ZoomOrigin(false), Form1->ZoomOrigin(true)}), (core::Point{-45, -45}));
}

TEST_F(TrackingTest, MagnifiedViewFollowsTheDragAndIsRedrawnAtOnce) {
    Start({1024, 768});
    PressAt(200, 200);
    // The view shows the new magnifier image without waiting for a paint request.
    const int requests = desktop->PaintRequestCount();
    MoveTo(201, 201);
    EXPECT_EQ(desktop->PaintRequestCount(), requests);
    const core::Rect view = window_layout::MagnifiedViewRect({PW, PH});
    std::int32_t zx = 60, zy = 60;  // the picked pixel's magnifier position
    // Rounding up finds the first view pixel that shows magnifier pixel 60. The view is 255 x 256
    // at (342, 40), so wx = 342 + 15419 / 120 = 470 and wy = 40 + 15479 / 120 = 168.
    std::int32_t wx = view.left + (zx * view.Width() + 119) / 120, wy = view.top + (zy * view.Height() + 119) / 120;
    EXPECT_EQ(Shown(wx, wy), SnapshotPixel(603, 483));
    // Over the magnified view the readout is what is displayed, and the view stays.
    MoveTo(wx, wy);
    EXPECT_EQ(Readout(), ReadoutOf(SnapshotPixel(603, 483)));
    EXPECT_EQ(Form1->ZoomOrigin(false), 603 - 60);
}

TEST_F(TrackingTest, OnlyTheLeftButtonStartsTracking) {
    Start({1024, 768});
    PressAt(100, 100, mbRight);
    EXPECT_FALSE(Form1->IsTracking());
    PressAt(100, 100, mbMiddle);
    EXPECT_FALSE(Form1->IsTracking());
    desktop->Release(mbMiddle);
    desktop->Release(mbRight);
    // This point is over the preview, so a drag wrongly started would fill the readout.
    MoveTo(110, 110);
    EXPECT_EQ(Readout(), "");
}

TEST_F(TrackingTest, PressesOnTheControlsDoNotTrack) {
    Start({1024, 768});
    for (core::Point p : {core::Point{120, 15}, core::Point{20, 20}}) {
        PressAt(p.x, p.y);
        EXPECT_FALSE(Form1->IsTracking());
        // The button is still down here, so a press that had started tracking would sample the
        // preview.
        MoveTo(100, 100);
        desktop->Release(mbLeft);
        EXPECT_EQ(Readout(), "");
    }
    if (Form1->LnkLabel1 != nullptr) {
        core::Rect label = Form1->LnkLabel1->BoundsRect();
        PressAt(label.left + 1, label.top + 1);
        EXPECT_FALSE(Form1->IsTracking());
        desktop->Release(mbLeft);
    }
}

TEST_F(TrackingTest, ReleaseEndsTrackingAndKeepsTheReadout) {
    Start({1024, 768});
    PressAt(100, 100);
    desktop->Release(mbLeft);
    const std::string kept = Readout();
    EXPECT_FALSE(Form1->IsTracking());
    MoveTo(150, 150);
    EXPECT_EQ(Readout(), kept);
    // 3 * 100 - 60; following the move to 150 would have given 390.
    EXPECT_EQ(Form1->ZoomOrigin(false), 240);
}

// Tracking and mouse capture end separately: the right release stops the sampling, while the
// capture lasts until the left button is up. A new press then tracks as usual.
TEST_F(TrackingTest, RightReleaseDuringALeftDragEndsTracking) {
    Start({1024, 768});
    PressAt(100, 100);
    desktop->Press(mbRight);
    EXPECT_TRUE(Form1->IsTracking());
    desktop->Release(mbRight);
    EXPECT_FALSE(Form1->IsTracking());
    const std::string kept = Readout();
    MoveTo(150, 150);  // still captured: the move reaches the window and changes nothing
    EXPECT_EQ(Readout(), kept);
    EXPECT_EQ(desktop->CaptureWindow(), Form1->WindowHandle());
    desktop->Release(mbLeft);
    EXPECT_EQ(desktop->CaptureWindow(), 0u);
    PressAt(10, 50);
    EXPECT_TRUE(Form1->IsTracking());
    EXPECT_EQ(Readout(), ReadoutOf(SnapshotPixel(30, 30)));
}

TEST_F(TrackingTest, TrackingWithoutAButtonHeldStillSamples) {
    Start({1024, 768});
    // Calling the handler directly starts tracking while the desktop has no button down, so the
    // move must be sampled on the form's own state.
    Form1->FormMouseDown(Form1, mbLeft, TShiftState{}, 100, 100);
    MoveTo(20, 60);
    EXPECT_EQ(Readout(), ReadoutOf(SnapshotPixel(60, 60)));
}

TEST_F(TrackingTest, CancelledCaptureEndsTheDrag) {
    Start({1024, 768});
    PressAt(100, 100);
    // Showing an exception in mid-drag takes the capture away, with the left button not yet
    // released.
    Application->ShowException("something else");
    EXPECT_FALSE(Form1->IsTracking());
    EXPECT_EQ(desktop->CaptureWindow(), 0u);
}

}  // namespace
