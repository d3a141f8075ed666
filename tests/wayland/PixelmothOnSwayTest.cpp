// The real program on a private headless sway, driven from outside as a user drives it: the
// pointer and keys through a virtual pointer and keyboard, the readout through the clipboard, the
// window through screenshots, at output scale 1 and 2. Every position is in device pixels. The
// cases every desktop shares (PickerCases.cpp) run here on sway; the rest are sway's own.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ExpectedWindow.h"
#include "PickerCases.h"
#include "PickerControls.h"
#include "SwayPickerDesktop.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

INSTANTIATE_TEST_SUITE_P(Sway, Picker, ::testing::ValuesIn(SwayDesktops()), DesktopCaseName);

class PixelmothOnSway : public Picker {
protected:
    WaylandSession& Session() { return static_cast<SwayPickerDesktop&>(Desktop()).Session(); }
};

TEST_P(PixelmothOnSway, RunsAsAWaylandProgramSizedInDevicePixels) {
    const auto window = Session().Window();
    EXPECT_EQ(window.appId, "pixelmoth") << "a Wayland window, not one through XWayland";
    // Sway draws no frame here, so the outer size the program sets is the client size.
    EXPECT_EQ(window.client.GetSize(), window_layout::WindowSize(Desktop().ScreenSize()));
}

TEST_P(PixelmothOnSway, RefreshShowsTheNewScreenWithoutTheWindow) {
    const core::Point pick{PW() / 2, 40 + PH() / 2};
    Pick(pick);
    const std::string readout = Desktop().CopyReadout();
    ASSERT_EQ(readout, SnapshotColor(pick));

    const core::Size screen = Desktop().ScreenSize();
    const Picture next = PatternPicture(screen.width, screen.height, 2);
    Session().Desktop().SetPicture(next, Session().Window().client.United(Session().RestingArea()));
    const core::Point button = ToScreen(kButtonCentre);
    Click(kButtonCentre);
    // Well after the refresh, so that the pointer is on the button while the capture is taken and
    // out of the screenshots that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Desktop().Settle();

    // The new snapshot holds no trace of the window, which was hidden while it was taken; the
    // magnifier shows the new screen at the old place, and the box keeps the last readout. The
    // pointer stays on the button through the refresh and the compositor draws it into the
    // capture: the preview pixels whose blocks it may touch are left out, every other pixel of
    // the picture area must be exact.
    const std::int32_t s = Session().Desktop().GetOptions().scale;
    const core::Rect pointer = core::Rect::FromLTRB(button.x - 4 * s, button.y - 4 * s, button.x + 32 * s, button.y + 32 * s);
    const core::Rect skipped = core::Rect::FromLTRB(pointer.left / 3 - 1, 40 + pointer.top / 3 - 1, pointer.right / 3 + 1,
                                                    40 + pointer.bottom / 3 + 1);
    const ExpectedWindow refreshed(next);
    const Picture area = refreshed.PictureArea(ZoomOriginFor(pick));
    const std::string complaint = WaitForScreen([&](const Picture& shot, core::Point origin) {
        Picture shown = area;
        for (std::int32_t y = skipped.top; y < skipped.bottom; ++y)
            for (std::int32_t x = skipped.left; x < skipped.right; ++x)
                if (x >= 0 && y >= 0 && x < shown.width && y < shown.height) shown.Set(x, y, shot.At(origin.x + x, origin.y + y));
        return CompareArea(shot, origin, shown, refreshed.Area());
    });
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(Desktop().CopyReadout(), readout);
}

INSTANTIATE_TEST_SUITE_P(Sway, PixelmothOnSway, ::testing::ValuesIn(SwayDesktops()), DesktopCaseName);

// With a second output at the layout's origin, announced after the first, the picker sizes
// itself from that one and captures it alone, whichever output the compositor shows it on.
class PixelmothWithTwoOutputs : public PixelmothOnSway {};

TEST_P(PixelmothWithTwoOutputs, WorksOnTheOutputAtTheLayoutOrigin) {
    EXPECT_EQ(Session().Window().client.GetSize(), window_layout::WindowSize(Desktop().ScreenSize()));
    ExpectPickShowsTheSnapshot({PW() - 2, 40 + PH() / 2});
}

INSTANTIATE_TEST_SUITE_P(TwoOutputs, PixelmothWithTwoOutputs,
                         ::testing::Values(DesktopCase{"Second800x600At1024x768", [] {
                             SwayDesktop::Options options{.mode = {1024, 768}};
                             options.secondOutput = {800, 600};
                             return std::make_unique<SwayPickerDesktop>(options);
                         }}),
                         DesktopCaseName);

// A turned output hands the screen copy its buffer as the panel shows it physically: the picker
// must still see, and pick from, the picture as the user sees it. Mode 1024 x 766 turned a
// quarter is a 766 x 1024 screen, whose last column the preview never reads (766 mod 3 = 1), so
// the parked pointer stays out of it.
class PixelmothOnATurnedOutput : public PixelmothOnSway {};

TEST_P(PixelmothOnATurnedOutput, PreviewAndPicksFollowThePictureAsTheUserSeesIt) {
    const core::Size screen = Desktop().ScreenSize();
    ASSERT_EQ(screen, core::Size(766, 1024));
    EXPECT_EQ(Session().Window().client.GetSize(), window_layout::WindowSize(screen));
    for (const core::Point at : {core::Point{0, 40}, core::Point{PW() - 1, 40}, core::Point{0, 40 + PH() - 1},
                                 core::Point{PW() - 1, 40 + PH() - 1}, core::Point{PW() / 3, 40 + PH() / 2}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        ExpectPickShowsTheSnapshot(at);
    }
}

INSTANTIATE_TEST_SUITE_P(TurnedOutput, PixelmothOnATurnedOutput,
                         ::testing::Values(DesktopCase{"Turned90At1024x766", [] {
                             SwayDesktop::Options options{.mode = {1024, 766}};
                             options.transform = "90";
                             return std::make_unique<SwayPickerDesktop>(options);
                         }}),
                         DesktopCaseName);

}  // namespace
}  // namespace e2e
