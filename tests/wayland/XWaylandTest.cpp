// The program as an X11 client of sway's XWayland, with no way to reach the Wayland compositor
// itself: XWayland's root window reads black, and the program must say so rather than show a
// black screen as if it were the desktop.

#include <gtest/gtest.h>

#include "WaylandSession.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

struct XWaylandCase {
    const char* name;
    bool asksForX11;  // QT_QPA_PLATFORM=xcb without a Wayland display; otherwise one that is gone
};

void PrintTo(const XWaylandCase& c, std::ostream* os) { *os << c.name; }

class PixelmothThroughXWayland : public ::testing::TestWithParam<XWaylandCase> {};

TEST_P(PixelmothThroughXWayland, SaysItCannotReadTheScreenInsteadOfShowingBlack) {
    WaylandSession session(SwayDesktop::Options{.mode = {1024, 768}, .xwayland = true});
    session.Desktop().SetPicture(PatternPicture(1024, 768, 5), core::Rect::FromLTRB(1000, 740, 1024, 768));
    Environment environment{{"DISPLAY", session.Desktop().XWaylandDisplay()}};
    if (GetParam().asksForX11) {
        // The user asks for X11, and there is no Wayland display to turn to.
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["WAYLAND_DISPLAY"] = "";
    } else {
        // The Wayland display named is not there: the program falls back to X11 by itself.
        environment["WAYLAND_DISPLAY"] = session.Desktop().RuntimeDirectory() + "/wayland-gone";
    }
    session.Start(environment);

    // The capture fails while the window is made, so the first window is the message box; the
    // main window, sized from the screen, comes once it is closed. (Its text, checked by eye on a
    // screenshot, names XWayland and what was tried; the copy key of the box does not reach the
    // Wayland clipboard from XWayland here, so the test cannot read it back.)
    const core::Size main = window_layout::WindowSize({1024, 768});
    const auto first = session.Window();
    EXPECT_EQ(first.appId, "") << "an X11 window";
    EXPECT_NE(first.client.GetSize(), main) << "the message box, not the main window, shows first";
    // Closed with its close box: keys from wtype reach a window of XWayland only now and then.
    ASSERT_TRUE(session.CloseMessageBoxes(main)) << "the box goes and the main window comes";
    // The images stay as they were made, white: nothing black passes for the screen.
    const core::Rect preview = window_layout::PreviewRect(window_layout::PreviewSize({1024, 768}));
    EXPECT_EQ(session.WaitForScreen([&](const Picture& shot, core::Point origin) -> std::string {
        const int white = CountColor(shot, origin, preview, 0xFFFFFF);
        if (white == preview.Width() * preview.Height()) return {};
        return std::to_string(preview.Width() * preview.Height() - white) + " preview pixels are not white";
    }), "");
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PixelmothThroughXWayland,
                         ::testing::Values(XWaylandCase{"X11AskedFor", true}, XWaylandCase{"WaylandUnreachable", false}),
                         [](const ::testing::TestParamInfo<XWaylandCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
