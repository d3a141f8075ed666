// The Windows program under Wine: the cases every desktop shares and those of every X11 client,
// and the window's place and size. Wine leaves the frame to openbox there, so the outer rectangle
// the program sets shows in where Wine puts the client area inside it.
#include <gtest/gtest.h>

#include "PickerControls.h"
#include "WineDesktop.h"
#include "X11WindowCases.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

INSTANTIATE_TEST_SUITE_P(Wine, Picker, ::testing::ValuesIn(WineDesktops()), DesktopCaseName);
INSTANTIATE_TEST_SUITE_P(Wine, X11Window, ::testing::ValuesIn(WineDesktops()), DesktopCaseName);

struct ScreenCase {
    const char* name;
    core::Size size;
};

class WineWindow : public ::testing::TestWithParam<ScreenCase> {};

// The frame Wine would draw is as wide on the left, right and bottom, and the caption adds to it
// on top; openbox draws its own around the client area, which stays where Wine placed it.
TEST_P(WineWindow, OuterRectangleIsWhereTheDescriptionPutsItWithTheSizeTheScreenGives) {
    const core::Size screen = GetParam().size;
    PixelmothSession session(PrivateDesktop::Options{screen, 24, WindowManager::Openbox});
    session.Desktop().SetRootPicture(PatternPicture(screen.width, screen.height, 3), session.Scratch());
    session.Start(std::chrono::seconds(60), WineProgram());
    const auto window = session.Window();
    const core::Rect outer = core::Rect::FromPointSize(kWindowPosition, window_layout::WindowSize(screen));
    const core::Rect client = window.client;
    const std::int32_t border = client.left - outer.left;
    EXPECT_GT(border, 0) << "client area at " << client.left << ", " << client.top;
    EXPECT_EQ(outer.right - client.right, border) << "right edge of the client area " << client.right;
    EXPECT_EQ(outer.bottom - client.bottom, border) << "bottom edge of the client area " << client.bottom;
    EXPECT_GT(client.top - outer.top, border) << "the caption lies above the client area";
    EXPECT_EQ(window.minimumSize, client.GetSize()) << "a fixed frame cannot be resized";
    EXPECT_EQ(window.maximumSize, client.GetSize()) << "a fixed frame cannot be resized";
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(WineScreens, WineWindow,
                         ::testing::Values(ScreenCase{"1024x768", {1024, 768}}, ScreenCase{"1000x700", {1000, 700}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
