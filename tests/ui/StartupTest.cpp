/*
 * Starts the picker on simulated screens of many sizes and checks what stands after start-up:
 * window place and size, images, focus, readout and held contexts. Most tests go through the
 * fixture, which captures the screen while creating the form and only then shows the window.
 * Expected sizes follow from the screen, and expected pixels from a known desktop picture. Two
 * tests do without the fixture: one runs the program's own entry point to its end, the other only
 * creates the form to look at its label.
 */
#include "SimWindowFixture.h"

#include <string>

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/os/WinApi.h"
#include "ui/WindowLayout.h"
#include "ui/pixelmoth.h"

namespace {

// The preview is a third of the screen in each direction, rounded down. The window is as wide as
// the preview's width and height plus 10, and 80 higher than the preview: a 1366 x 768 screen
// gives a preview of 455 x 256 and a window of 455 + 10 + 256 = 721 by 336.
struct ScreenCase {
    core::Size screen;
    core::Size window;
    core::Size preview;
};

class WindowSizeTest : public SimWindowTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowSizeTest, WindowAndImagesFollowTheScreen) {
    const ScreenCase& c = GetParam();
    Start(c.screen);
    EXPECT_EQ(Form1->Width(), c.window.width);
    EXPECT_EQ(Form1->Height(), c.window.height);
    EXPECT_EQ(Form1->Left(), 202);
    EXPECT_EQ(Form1->Top(), 152);
    EXPECT_EQ(Form1->Snapshot()->Width(), c.screen.width);
    EXPECT_EQ(Form1->Snapshot()->Height(), c.screen.height);
    EXPECT_EQ(Form1->Preview()->Width(), c.preview.width);
    EXPECT_EQ(Form1->Preview()->Height(), c.preview.height);
    EXPECT_EQ(Form1->Zoom()->Width(), 120);
    EXPECT_EQ(Form1->Zoom()->Height(), 120);
    // The form's properties and the desktop's own record are checked apart, since a form could
    // report a size that its window never received.
    const auto* window = desktop->FindWindow(Form1->WindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->outer, core::Rect::FromLTRB(202, 152, 202 + c.window.width, 152 + c.window.height));
    EXPECT_EQ(Form1->Snapshot()->PixelFormat(), pf32bit);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSizeTest,
                         ::testing::Values(ScreenCase{{1024, 768}, {607, 336}, {341, 256}},
                                           ScreenCase{{1280, 1024}, {777, 421}, {426, 341}},
                                           ScreenCase{{1920, 1080}, {1010, 440}, {640, 360}},
                                           ScreenCase{{800, 600}, {476, 280}, {266, 200}},
                                           ScreenCase{{1366, 768}, {721, 336}, {455, 256}}),
                         [](const auto& info) {
                             // Test names must be unique, so listing the same screen size twice
                             // would be refused.
                             return std::to_string(info.param.screen.width) + "x" + std::to_string(info.param.screen.height);
                         });

// Screens smaller than the designed place: the window opens at the display's top-left corner
// where the designed place would leave too little of it to reach, and stays there across a
// refresh.
struct SmallScreenCase {
    core::Size screen;
    core::Point place;
};

class SmallScreenTest : public SimWindowTest, public ::testing::WithParamInterface<SmallScreenCase> {};

TEST_P(SmallScreenTest, WindowOpensWhereItCanBeReached) {
    const SmallScreenCase& c = GetParam();
    Start(c.screen);
    EXPECT_EQ(Form1->Left(), c.place.x);
    EXPECT_EQ(Form1->Top(), c.place.y);
    const auto* window = desktop->FindWindow(Form1->WindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->outer.TopLeft(), c.place);
    EXPECT_TRUE(window->visible);
    // The button may lie beyond so small a screen; the handler runs as a click would run it.
    Form1->Button1Click(Form1->Button1);
    EXPECT_EQ(desktop->FindWindow(Form1->WindowHandle())->outer.TopLeft(), c.place);
}

// On 301 x 200 the window is 176 x 146, and 160 columns from 202 would need a screen 362 wide, so
// it goes to the corner. On 400 x 300 it is 243 x 180 and reaches past the right and bottom edges,
// but the needed 362 x 252 fits and it keeps its place.
INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenTest,
                         ::testing::Values(SmallScreenCase{{1, 1}, {0, 0}}, SmallScreenCase{{202, 152}, {0, 0}},
                                           SmallScreenCase{{203, 153}, {0, 0}}, SmallScreenCase{{301, 200}, {0, 0}},
                                           SmallScreenCase{{400, 300}, {202, 152}},
                                           SmallScreenCase{{640, 480}, {202, 152}}));

class StartupTest : public SimWindowTest {};

TEST_F(StartupTest, FirstSnapshotIsTheWholeScreenWithoutTheWindow) {
    // On so small a screen the window opens at (0, 0) and covers much of the captured area, so a
    // capture taken too late would show it.
    Start({301, 200});
    const core::ImageView snapshot = Form1->Snapshot()->View();
    // The window stands on screen now; the snapshot was taken before it was.
    std::vector<std::uint32_t> screenNow = desktop->ComposeScreen();
    bool windowOnScreen = false;
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 301; ++x) {
            ASSERT_EQ(snapshot.Row(y)[x] & 0xFFFFFF, TestPattern(x, y) & 0xFFFFFF) << x << "," << y;
            windowOnScreen |= screenNow[static_cast<std::size_t>(y * 301 + x)] != TestPattern(x, y);
        }
    // Guards the comparison above: had the window never appeared, a clean snapshot would prove
    // nothing about the order of capture and show.
    EXPECT_TRUE(windowOnScreen);
}

TEST_F(StartupTest, PreviewAndMagnifierAreMadeFromTheFirstSnapshot) {
    Start({1366, 768});
    TBitmap expectedPreview;
    expectedPreview.SetSize(455, 256);
    core::BuildPreviewScalar(Form1->Snapshot()->View(), expectedPreview.View());
    TBitmap expectedZoom;
    expectedZoom.SetSize(120, 120);
    // The magnifier starts at the snapshot's top-left corner, as nothing has been picked yet.
    core::ExtractMagnifier(Form1->Snapshot()->View(), 0, 0, expectedZoom.View());
    for (std::int32_t y = 0; y < 256; ++y)
        for (std::int32_t x = 0; x < 455; ++x)
            ASSERT_EQ(Form1->Preview()->View().Row(y)[x], expectedPreview.View().Row(y)[x]) << x << "," << y;
    for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 120; ++x)
            ASSERT_EQ(Form1->Zoom()->View().Row(y)[x], expectedZoom.View().Row(y)[x]) << x << "," << y;
    // Ties the image to the desktop picture itself. With origin (0, 0) and no scaling, magnifier
    // pixel (7, 5) is screen pixel (7, 5); the loops above only compare against the same building
    // functions.
    EXPECT_EQ(Form1->Zoom()->View().Row(5)[7] & 0xFFFFFF, TestPattern(7, 5) & 0xFFFFFF);
}

TEST_F(StartupTest, FirstShowLeavesTheReadoutEmptyWithTheFocus) {
    Start({1024, 768});
    EXPECT_EQ(Readout(), "");
    EXPECT_EQ(desktop->FocusedControl(), Form1->Edit1->NativeControl());
    EXPECT_FALSE(Form1->IsTracking());
    EXPECT_EQ(Form1->ZoomOrigin(false), 0);
    EXPECT_EQ(Form1->ZoomOrigin(true), 0);
    EXPECT_EQ(Application->Title(), "Pixelmoth");
    EXPECT_EQ(Form1->Caption(), "Pixelmoth");
    EXPECT_EQ(Form1->Edit1->BoundsRect(), core::Rect::FromLTRB(88, 8, 209, 29));
    EXPECT_TRUE(Form1->Edit1->ReadOnly());
    EXPECT_EQ(Form1->Button1->BoundsRect(), core::Rect::FromLTRB(8, 8, 83, 33));
    EXPECT_EQ(Form1->Button1->Caption(), "actualize");
    EXPECT_EQ(Form1->BorderStyle(), bsSingle);
    EXPECT_TRUE(desktop->MessageBoxes().empty());
    // The form keeps one desktop context for as long as it lives, so one is outstanding while the
    // window is open.
    EXPECT_EQ(platform::OutstandingWindowDCs(), 1u);
}

// A failed start-up capture is reported, and the snapshot keeps what the preview and the
// magnifier show, white, so picks agree with what the user sees until "actualize" succeeds.
TEST_F(StartupTest, AfterAFailedFirstCapturePicksReadTheWhiteThePreviewShows) {
    // Must be set before Start, which hands the message to the desktop ahead of the capture made
    // while the form is created.
    firstCaptureFailure = "The screen could not be read";
    Start({1024, 768});
    ASSERT_EQ(desktop->MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop->MessageBoxes()[0].text, "The screen could not be read");
    const core::Size preview{Form1->Preview()->Width(), Form1->Preview()->Height()};
    // The first pixel, an inner one and the last, so that a pick at the far edge of the preview is
    // covered as well.
    for (const core::Point at : {core::Point{0, 0}, core::Point{100, 60}, core::Point{preview.width - 1, preview.height - 1}}) {
        EXPECT_EQ(Shown(at.x, at.y + window_layout::kTopBand), 0xFFFFFFu) << at.x << "," << at.y;
        PressAt(at.x, at.y + window_layout::kTopBand);
        EXPECT_EQ(Readout(), "#FFFFFF") << at.x << "," << at.y;
        // Ends the pick, so that the next point begins with a press of its own.
        desktop->Release(mbLeft);
    }
    const core::ImageView snapshot = Form1->Snapshot()->View();
    for (std::int32_t y = 0; y < snapshot.Height(); ++y)
        for (std::int32_t x = 0; x < snapshot.Width(); ++x)
            ASSERT_EQ(snapshot.Row(y)[x] & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;

    // The next capture that works fills the snapshot as usual.
    core::Rect button = Form1->Button1->BoundsRect();
    MoveTo(button.left + 5, button.top + 5);
    desktop->Click();
    PressAt(10, 50);
    // The pattern at (30, 30) gives #2CE085, which cannot be confused with the white read before.
    EXPECT_EQ(Readout(), ReadoutOf(TestPattern(30, 30)));
}

// The program's own main module, run to the end: a pick, then the close box.
TEST(ProgramRun, PicksThenClosesWithExitCodeZeroAndGivesTheContextBack) {
    sim::SimDesktop desktop({1024, 768});
    desktop.PaintDesktop(TestPattern);
    platform::SetCurrentBackend(&desktop);
    std::string picked;
    int destroyedWindows = 0;
    // The session has to be set before the program runs, because control comes back here only when
    // the program has ended. It looks up the window inside the callback, since the form does not
    // exist until the program creates it, and it writes to locals that outlive the run.
    desktop.SetSession([&] {
        platform::WindowId window = Form1->WindowHandle();
        desktop.MoveMouse(desktop.ClientToScreen(window, {10, 50}));
        desktop.Click();
        // The text is copied out now, because the edit control is gone by the time the checks
        // below run.
        picked = Form1->Edit1->Text();
        EXPECT_EQ(platform::OutstandingWindowDCs(), 1u);
        desktop.CloseWindow(window);
        // Records 1 if closing the window made the program ask to quit, and 0 otherwise.
        destroyedWindows = desktop.QuitRequested() ? 1 : 0;
    });
    EXPECT_EQ(RunPixelmoth(), 0);
    platform::SetCurrentBackend(nullptr);
    EXPECT_EQ(picked, ReadoutOf(TestPattern(30, 30)));
    EXPECT_EQ(destroyedWindows, 1);
    // The context counted during the session has been given back by the program's own shutdown.
    EXPECT_EQ(platform::OutstandingWindowDCs(), 0u);
    EXPECT_TRUE(desktop.MessageBoxes().empty());
    EXPECT_EQ(Application, nullptr);
}

}  // namespace

namespace {

// Creating the form is enough here: the window is neither shown nor painted.
TEST(WindowClasses, TheWindowRegistersTheLabelItsDescriptionNames) {
    sim::SimDesktop desktop({640, 480});
    platform::SetCurrentBackend(&desktop);
    InitPlatform();
    Application->CreateForm(Form1);
    // Compares addresses, so the registry must hand out the class's own description and not an
    // equal copy.
    EXPECT_EQ(ClassRegistry::Global().Find("TLnkLabel"), &TLnkLabel::StaticClassInfo());
    ASSERT_NE(Form1->LnkLabel1, nullptr);
    EXPECT_EQ(Form1->LnkLabel1->Link(), "https://tamsenholt.example/");
    EXPECT_EQ(Form1->Controls(0), Form1->LnkLabel1);
    DonePlatform();
    // Shutting the platform down ends the form's life, so the global is cleared before anything
    // can follow it.
    Form1 = nullptr;
    platform::SetCurrentBackend(nullptr);
}

}  // namespace
