/*
 * Drives the refresh button on a simulated desktop and checks that a new snapshot is taken while
 * the window is out of the way. The window moves to the right of the current screen, the capture
 * fills the snapshot, the preview and magnifier are rebuilt from it, and the window returns to
 * where it stood. Most tests compare the desktop's log of window moves with the form's own
 * position, and the snapshot with a repainted desktop. A failed capture must still bring the
 * window back.
 */
#include "SimWindowFixture.h"

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "ui/WindowLayout.h"

namespace {

// Inverting changes every channel, since no byte equals its own complement, so one pixel left from
// the old picture shows. The top byte is cleared to match the masked snapshot words.
std::uint32_t Inverted(std::int32_t x, std::int32_t y) { return ~TestPattern(x, y) & 0x00FFFFFFu; }

class RefreshTest : public SimWindowTest {
protected:
    void ClickActualize() {
        core::Rect b = Form1->Button1->BoundsRect();
        MoveTo(b.left + 5, b.top + 5);
        desktop->Click();
    }
    // Rebuilds both images from the form's current snapshot, so it proves that they agree with it,
    // not that the snapshot is right; callers check that separately. A failed ASSERT here leaves
    // only this helper, and the calling test runs on.
    void ExpectImagesMatchTheSnapshot() {
        TBitmap preview;
        preview.SetSize(Form1->Preview()->Width(), Form1->Preview()->Height());
        core::BuildPreviewScalar(Form1->Snapshot()->View(), preview.View());
        TBitmap zoom;
        zoom.SetSize(120, 120);
        core::ExtractMagnifier(Form1->Snapshot()->View(), Form1->ZoomOrigin(false), Form1->ZoomOrigin(true), zoom.View());
        for (std::int32_t y = 0; y < preview.Height(); ++y)
            ASSERT_TRUE(std::equal(preview.View().Row(y), preview.View().Row(y) + preview.Width(), Form1->Preview()->View().Row(y)))
                << "preview row " << y;
        for (std::int32_t y = 0; y < 120; ++y)
            ASSERT_TRUE(std::equal(zoom.View().Row(y), zoom.View().Row(y) + 120, Form1->Zoom()->View().Row(y))) << "zoom row " << y;
        // And the window shows them again once it is back.
        for (std::int32_t y = 0; y < preview.Height(); ++y)
            for (std::int32_t x = 0; x < preview.Width(); ++x)
                ASSERT_EQ(Shown(x, y + window_layout::kTopBand), preview.View().Row(y)[x] & 0xFFFFFF) << x << "," << y;
    }
};

TEST_F(RefreshTest, TakesANewSnapshotWithoutTheWindowAndComesBack) {
    Start({1024, 768});
    PressAt(100, 100);
    desktop->Release(mbLeft);
    const std::string readout = Readout();
    const core::Rect outerBefore = desktop->FindWindow(Form1->WindowHandle())->outer;
    desktop->PaintDesktop(Inverted);
    // Start-up may already have logged moves, so later indexes count from here.
    const std::size_t movesBefore = desktop->WindowMoves().size();
    const std::uint64_t clockBefore = desktop->Clock();
    ClickActualize();

    // Moved just right of the screen, then back to where it was.
    const auto& moves = desktop->WindowMoves();
    ASSERT_EQ(moves.size(), movesBefore + 2);
    // From left 202 the shift is 1024 + 5 - 202 = 827, which puts the left edge at 1029.
    EXPECT_EQ(moves[movesBefore], outerBefore.Translated(1024 + 5 - outerBefore.left, 0));
    EXPECT_EQ(moves[movesBefore + 1], outerBefore);
    EXPECT_EQ(desktop->Clock() - clockBefore, 100u);
    // Every snapshot pixel is the new screen's: nothing of the window, nothing left white.
    for (std::int32_t y = 0; y < 768; ++y)
        for (std::int32_t x = 0; x < 1024; ++x)
            ASSERT_EQ(Form1->Snapshot()->View().Row(y)[x] & 0xFFFFFF, Inverted(x, y)) << x << "," << y;
    ExpectImagesMatchTheSnapshot();
    // The screen colours have changed, yet the readout keeps the colour picked earlier: a refresh
    // does not pick again.
    EXPECT_EQ(Readout(), readout);
    // Client point (100, 100) is preview point (100, 60) below the 40-pixel band, or snapshot
    // point (300, 180). Half of the 120-pixel magnifier is taken off each, giving 240 and 120, and
    // the refresh keeps that origin.
    EXPECT_EQ(Form1->ZoomOrigin(false), 240);
    EXPECT_EQ(Form1->ZoomOrigin(true), 120);
    EXPECT_FALSE(Form1->IsTracking());
    EXPECT_TRUE(desktop->MessageBoxes().empty());
}

TEST_F(RefreshTest, ComesBackToANegativeLeft) {
    Start({1024, 768});
    Form1->SetLeft(-37);
    // At this position the point ClickActualize aims for lies left of the screen, so the button is
    // pressed by keyboard.
    desktop->PressButtonWithKeyboard(Form1->Button1->NativeControl());
    EXPECT_EQ(Form1->Left(), -37);
    EXPECT_EQ(desktop->FindWindow(Form1->WindowHandle())->outer.left, -37);
    EXPECT_EQ(Form1->Top(), 152);
    EXPECT_EQ(Form1->Width(), 607);
}

TEST_F(RefreshTest, ComesBackToWhereTheUserMovedTheWindow) {
    Start({1024, 768});
    // Moves the window through the desktop and not through the form's setters, so the form has to
    // have taken in the new place to return to it.
    desktop->MoveWindowByUser(Form1->WindowHandle(), {40, 300});
    ClickActualize();
    EXPECT_EQ(desktop->FindWindow(Form1->WindowHandle())->outer.TopLeft(), (core::Point{40, 300}));
    EXPECT_EQ(Form1->Left(), 40);
    EXPECT_EQ(Form1->Top(), 300);
}

TEST_F(RefreshTest, TwoRefreshesGiveTheSameImagesAsOne) {
    Start({1024, 768});
    ClickActualize();
    // Preview rows are stored bottom-up, so the last row, 255, comes first in memory and these 341
    // * 256 words span the whole image. Starting from row 0 would run past its end.
    std::vector<std::uint32_t> once(Form1->Preview()->View().Row(255), Form1->Preview()->View().Row(255) + 341 * 256);
    ClickActualize();
    std::vector<std::uint32_t> twice(Form1->Preview()->View().Row(255), Form1->Preview()->View().Row(255) + 341 * 256);
    EXPECT_EQ(once, twice);
    ExpectImagesMatchTheSnapshot();
}

// The screen shrank since start-up: the window goes to the new width + 5, and the whole current
// screen is stretched over the snapshot's start-up size.
TEST_F(RefreshTest, ChangedScreenSizeStretchesTheWholeScreen) {
    Start({1024, 768});
    desktop->SetScreenSize({800, 600});
    desktop->PaintDesktop(Inverted);
    const std::size_t movesBefore = desktop->WindowMoves().size();
    ClickActualize();
    EXPECT_EQ(desktop->WindowMoves()[movesBefore].left, 805);
    ASSERT_EQ(Form1->Snapshot()->Width(), 1024);
    // The last column reads 1023 * 800 / 1024 = 799 and the last row 767 * 600 / 768 = 599, so the
    // stretch stays inside the smaller screen.
    for (std::int32_t y = 0; y < 768; ++y)
        for (std::int32_t x = 0; x < 1024; ++x)
            ASSERT_EQ(Form1->Snapshot()->View().Row(y)[x] & 0xFFFFFF, Inverted(x * 800 / 1024, y * 600 / 768)) << x << "," << y;
    EXPECT_EQ(Form1->Preview()->Width(), 341);
    EXPECT_EQ(Form1->Width(), 607);
}

// The refresh moves the window whose button was pressed, whichever window the global names.
TEST_F(RefreshTest, MovesTheWindowItselfAndBringsItBack) {
    Start({1024, 768});
    TForm1* second = nullptr;
    Application->CreateForm(second);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, Form1);
    second->SetLeft(40);
    second->Show();
    desktop->DeliverPendingPaints();
    // Counted after the second window was placed and shown, so only the moves of the refresh
    // follow.
    const std::size_t movesBefore = desktop->WindowMoves().size();
    const core::Rect firstOuter = desktop->FindWindow(Form1->WindowHandle())->outer;
    second->Button1->NativeClick();
    ASSERT_EQ(desktop->WindowMoves().size(), movesBefore + 2);
    EXPECT_EQ(desktop->WindowMoves()[movesBefore].left, 1024 + 5);
    EXPECT_EQ(desktop->WindowMoves()[movesBefore + 1].left, 40);
    EXPECT_EQ(desktop->FindWindow(second->WindowHandle())->outer.left, 40);
    EXPECT_EQ(desktop->FindWindow(Form1->WindowHandle())->outer, firstOuter) << "the other window stays";
    EXPECT_EQ(Form1->Left(), 202);
}

TEST_F(RefreshTest, FailedCaptureIsReportedAndTheWindowComesBackAnyway) {
    Start({1024, 768});
    desktop->FailNextCapture("The screen could not be read");
    ClickActualize();
    EXPECT_EQ(Form1->Left(), 202);
    EXPECT_EQ(desktop->FindWindow(Form1->WindowHandle())->outer.left, 202);
    ASSERT_EQ(desktop->MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop->MessageBoxes()[0].text, "The screen could not be read");
    EXPECT_EQ(desktop->MessageBoxes()[0].caption, "Pixelmoth");
    EXPECT_EQ(desktop->MessageBoxes()[0].icon, platform::MessageIcon::Error);
    // The old snapshot stays, and the window carries on picking from it.
    PressAt(10, 50);
    // Client point (10, 50) is preview point (10, 10), three times reduced, so it reads snapshot
    // pixel (30, 30).
    EXPECT_EQ(Readout(), ReadoutOf(TestPattern(30, 30)));
}

}  // namespace
