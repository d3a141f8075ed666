// The real program on a private X server, driven from outside as a user drives it: pointer and
// keys through xdotool, the readout through the clipboard, the window through screenshots. The
// cases every desktop shares (PickerCases.cpp) and those of every X11 client (X11WindowCases.cpp)
// run here on the Xvfb desktops; the rest are X11's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "PickerControls.h"
#include "X11WindowCases.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

INSTANTIATE_TEST_SUITE_P(Xvfb, Picker, ::testing::ValuesIn(XvfbDesktops()), DesktopCaseName);
INSTANTIATE_TEST_SUITE_P(Xvfb, X11Window, ::testing::ValuesIn(XvfbDesktops()), DesktopCaseName);

class PixelmothOnX11 : public X11Window {};

TEST_P(PixelmothOnX11, OpensAtItsPlaceWithTheSizeTheScreenGivesAndCannotBeResized) {
    const auto window = Session().Window();
    const core::Size screen = Desktop().ScreenSize();
    const bool framed = X11().Options().windowManager != WindowManager::Plain;
    const core::Rect outer = core::Rect::FromPointSize(kWindowPosition, window_layout::WindowSize(screen));
    EXPECT_EQ(window.outer, outer) << "the outer rectangle, frame included, is what the program sets";
    if (framed) {
        EXPECT_TRUE(outer.Contains(window.client) && window.client != outer) << "the frame surrounds the client area";
    } else {
        EXPECT_EQ(window.client, outer) << "without a window manager there is no frame";
    }
    EXPECT_EQ(window.minimumSize, window.client.GetSize());
    EXPECT_EQ(window.maximumSize, window.client.GetSize());
    if (framed) {
        const auto allowed = Session().Desktop().AllowedActions(window.id);
        auto allows = [&](const char* action) { return std::find(allowed.begin(), allowed.end(), action) != allowed.end(); };
        EXPECT_TRUE(allows("_NET_WM_ACTION_MOVE"));
        EXPECT_TRUE(allows("_NET_WM_ACTION_MINIMIZE"));
        EXPECT_TRUE(allows("_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_RESIZE"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_MAXIMIZE_VERT"));
    }
}

TEST_P(PixelmothOnX11, TerminationSignalClosesTheWindowCleanly) {
    Session().Program().Signal(SIGTERM);
    EXPECT_EQ(Session().Program().WaitFor(PixelmothSession::kPatience), 0);
    closed_ = true;
}

INSTANTIATE_TEST_SUITE_P(Xvfb, PixelmothOnX11, ::testing::ValuesIn(XvfbDesktops()), DesktopCaseName);

// With two displays, the primary one to the right of the other, the picker sizes itself from the
// primary display, captures only that, and places its window relative to the primary's corner.
TEST(PixelmothWithTwoDisplays, WorksOnThePrimaryDisplayOnly) {
    constexpr core::Size kScreen{1400, 800};
    const core::Rect primary = core::Rect::FromLTRB(400, 0, 1400, 700);
    PixelmothSession session(PrivateDesktop::Options{kScreen, 24, WindowManager::Plain, primary});
    const Picture screen = PatternPicture(kScreen.width, kScreen.height, 3);
    session.Desktop().SetRootPicture(screen, session.Scratch());
    const ExpectedWindow expected(screen.Crop(primary));
    session.Start();
    const core::Size size = primary.GetSize();
    EXPECT_EQ(session.Window().outer,
              core::Rect::FromPointSize({primary.left + kWindowPosition.x, primary.top + kWindowPosition.y},
                                        window_layout::WindowSize(size)));
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    const core::Point pick{expected.PreviewWidth() - 2, 40 + expected.PreviewHeight() / 2};
    session.Pick(pick);
    EXPECT_EQ(session.Readout(), HexColor(expected.SnapshotPixel(window_layout::PickedSnapshotPoint(pick))));
    EXPECT_EQ(session.Close(), 0);
}

// On a 16-bit screen the capture decodes the server's 5-6-5 layout. Channels are all or nothing:
// those alone survive the trip to 16 bits and back whichever way a tool widens them (the
// rounding of the values between is the decoder's unit tests' business).
TEST(PixelmothOn16BitScreen, ReadoutIsTheScreenColour) {
    constexpr std::uint32_t kPalette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    constexpr core::Size kScreen{800, 600};
    Picture screen(kScreen.width, kScreen.height);
    for (std::int32_t y = 0; y < kScreen.height; ++y)
        for (std::int32_t x = 0; x < kScreen.width; ++x) screen.Set(x, y, kPalette[(x / 24 + y / 24 * 3) % 8]);
    PixelmothSession session(PrivateDesktop::Options{kScreen, 16});
    session.Desktop().SetRootPicture(screen, session.Scratch());
    session.Start();
    for (core::Point at : {core::Point{5, 45}, core::Point{13, 52}, core::Point{30, 70}, core::Point{100, 190}}) {
        session.Pick(at);
        EXPECT_EQ(session.Readout(), HexColor(screen.At(window_layout::PickedSnapshotPoint(at).x, window_layout::PickedSnapshotPoint(at).y))) << "pick at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(session.Close(), 0);
}

}  // namespace
}  // namespace e2e
