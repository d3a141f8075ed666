// The program as an X11 client of sway's XWayland, with no way to reach the Wayland compositor
// itself: XWayland's root window reads black, and the program must say so rather than show a
// black screen as if it were the desktop.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WaylandSession.h"

namespace e2e {
namespace {

TEST(PixelmothThroughXWayland, SaysItCannotReadTheScreenInsteadOfShowingBlack) {
    WaylandSession session(SwayDesktop::Options{{1024, 768}, 1, true});
    session.Desktop().SetPicture(PatternPicture(1024, 768, 5), core::Rect::FromLTRB(1000, 740, 1024, 768));
    // The user asks for X11 and the program has no Wayland display of its own to turn to.
    session.Start({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", session.Desktop().XWaylandDisplay()}, {"WAYLAND_DISPLAY", ""}});

    // The capture fails while the window is made, so the first window is the message box; the
    // main window, sized from the screen, comes once it is dismissed. (Its text, checked by eye
    // on a screenshot, names XWayland and what was tried; the copy key of the box does not reach
    // the Wayland clipboard from XWayland here, so the test cannot read it back.)
    const auto box = session.Window();
    EXPECT_EQ(box.appId, "") << "an X11 window";
    const core::Size main{1024 / 3 + 10 + 768 / 3, 768 / 3 + 80};
    EXPECT_NE(box.client.GetSize(), main) << "the message box, not the main window, shows first";

    session.Keys({"-k", "Return"});
    const auto deadline = std::chrono::steady_clock::now() + WaylandSession::kPatience;
    while (session.Window().client.GetSize() != main && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(session.Window().client.GetSize(), main);
    // The images stay as they were made, white: nothing black passes for the screen.
    const core::Rect preview = core::Rect::FromLTRB(0, 40, 1024 / 3, 40 + 768 / 3);
    EXPECT_EQ(session.WaitForScreen([&](const Picture& shot, core::Point origin) -> std::string {
        const int white = CountColor(shot, origin, preview, 0xFFFFFF);
        if (white == preview.Width() * preview.Height()) return {};
        return std::to_string(preview.Width() * preview.Height() - white) + " preview pixels are not white";
    }), "");
    EXPECT_EQ(session.Close(), 0);
}

}  // namespace
}  // namespace e2e
