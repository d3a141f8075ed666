// The program where the compositor's screen copy cannot be reached, so that it reads the screen
// through the desktop portal: the real xdg-desktop-portal on a private session bus, and a
// stand-in for the answers of a desktop whose user cancels or refuses (the real one takes every
// screenshot a program outside a sandbox asks for, whatever its permission store holds). The
// program runs as a Wayland client that does not see the screen copy protocol (through the
// global filter), as on GNOME or KDE, and once as an X11 client of sway's XWayland with no
// Wayland display to turn to, which a user gets with QT_QPA_PLATFORM=xcb on any Wayland desktop.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <thread>

#include "DesktopPicture.h"
#include "DesktopPortal.h"
#include "ExpectedWindow.h"
#include "HiddenGlobals.h"
#include "PickerControls.h"
#include "WaylandSession.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

constexpr core::Size kScreen{1024, 768};
const core::Size kMainWindow = window_layout::WindowSize(kScreen);

// The program as an X11 client of the session's XWayland, reaching nothing of the Wayland
// compositor itself, and `portal` as its desktop portal.
Environment ThroughXWayland(WaylandSession& session, const DesktopPortal& portal) {
    Environment environment = portal.ClientEnvironment();
    environment["DISPLAY"] = session.Desktop().XWaylandDisplay();
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["WAYLAND_DISPLAY"] = "";
    return environment;
}

// The program as a Wayland client that does not see the screen copy protocol, as on GNOME or
// KDE, with `extra` on top.
Environment WithoutScreenCopy(const HiddenGlobals& filter, const Environment& extra) {
    Environment environment = filter.ClientEnvironment();
    for (const auto& [name, value] : extra) environment[name] = value;
    return environment;
}

// Waits for exactly one message box, captioned as the program (the title looked for), and reads
// its caption and text as its copy key puts them on the clipboard.
std::string ReadTheOneBox(WaylandSession& session) {
    const auto boxes = session.WaitForMessageBoxes(kMainWindow);
    if (boxes.size() != 1) return "(" + std::to_string(boxes.size()) + " message boxes)";
    return session.CopyWithKeys();
}

// Waits until the box `gone` has given way to exactly one other box; false if it does not.
bool WaitUntilReplaced(WaylandSession& session, long gone) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const auto boxes = session.MessageBoxes(kMainWindow);
        if (boxes.size() == 1 && boxes.front().id != gone) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The images as they were made, white: nothing black passed off as the screen.
std::string PreviewIsWhite(const Picture& shot, core::Point origin) {
    const core::Rect preview = window_layout::PreviewRect(window_layout::PreviewSize(kScreen));
    const int white = CountColor(shot, origin, preview, 0xFFFFFF);
    if (white == preview.Width() * preview.Height()) return {};
    return std::to_string(preview.Width() * preview.Height() - white) + " preview pixels are not white";
}

TEST(PixelmothThroughThePortal, ShowsTheScreenToAnX11ProgramUnderXWayland) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, true});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 3), session.RestingArea());
    const ExpectedWindow expected(session.AsShown(PatternPicture(kScreen.width, kScreen.height, 3)));
    // XWayland up before the portal's backend connects: while it started, that backend has
    // hung for the whole of the portal's start-up here.
    session.Desktop().XWaylandDisplay();
    const auto portal = DesktopPortal::Real(session.Desktop());
    session.Start(ThroughXWayland(session, *portal));

    EXPECT_EQ(session.Window().appId, "") << "an X11 window";
    EXPECT_EQ(session.Window().client.GetSize(), kMainWindow);
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    // No picks here: presses of the virtual pointer reach an X11 window under sway's XWayland
    // only now and then. The Wayland program's test below picks.
    EXPECT_EQ(session.Close(), 0);
}

TEST(PixelmothThroughThePortal, ShowsTheScreenToAWaylandProgramWithoutScreenCopy) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 6), session.RestingArea());
    const Picture screen = session.AsShown(PatternPicture(kScreen.width, kScreen.height, 6));
    const ExpectedWindow expected(screen);
    const auto portal = DesktopPortal::Real(session.Desktop());
    const HiddenGlobals filter(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    session.Start(WithoutScreenCopy(filter, portal->ClientEnvironment()));

    EXPECT_EQ(session.Window().appId, "pixelmoth") << "a Wayland window";
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    const core::Point picks[] = {{0, 40}, {expected.PreviewWidth() - 1, 40 + expected.PreviewHeight() - 1}, {123, 151}};
    for (const core::Point pick : picks) {
        SCOPED_TRACE(::testing::Message() << "pick at (" << pick.x << ", " << pick.y << ")");
        session.Pick(pick);
        // The magnified view around the pick shows the snapshot's pixels there. The readout's
        // text is checked through the clipboard in the screen-copy suite; through the filter's
        // socket the program's clipboard copy is lost too often to read it here.
        EXPECT_EQ(session.WaitForPictureArea(expected, ZoomOriginFor(pick)), "");
    }
    EXPECT_EQ(session.Close(), 0);
}

// Neither the screen copy nor a portal, as on a desktop with neither: one box that says what
// was tried at start-up, the program runs on with white images, and an "actualize" that fails
// again says so again.
TEST(PixelmothThroughThePortal, SaysWhatItTriedWhenNothingWorks) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 8), session.RestingArea());
    const HiddenGlobals filter(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    session.Start(WithoutScreenCopy(filter, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.Scratch() + "/no-bus"},
                                             {"XDG_CURRENT_DESKTOP", "TestDesktop"}}));

    const std::string text = ReadTheOneBox(session);
    EXPECT_NE(text.find("\nPixelmoth\n"), std::string::npos) << text;
    for (const char* part : {"Pixelmoth cannot read the screen on this Wayland desktop (TestDesktop).",
                             "Tried: the wlroots screen copy: ", "; the desktop portal's screenshot: "})
        EXPECT_NE(text.find(part), std::string::npos) << text;
    ASSERT_TRUE(session.CloseMessageBoxes(kMainWindow));
    EXPECT_EQ(session.WaitForScreen(PreviewIsWhite), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(session.Desktop().FindWindows(kWindowTitle).size(), 1u) << "one box for one start";

    // Its text is not read again: a second copy from a box through the filter's socket has broken
    // the program's connection here.
    session.Click(kButtonCentre);
    session.ParkPointer();
    EXPECT_EQ(session.WaitForMessageBoxes(kMainWindow).size(), 1u) << "a box for the failing actualize";
    ASSERT_TRUE(session.CloseMessageBoxes(kMainWindow));
    EXPECT_EQ(session.WaitForScreen(PreviewIsWhite), "");
    EXPECT_EQ(session.Close(), 0);
}

// A portal that takes the request and never answers (GNOME's portal backend on mutter without
// the shell): soon a notice says that Pixelmoth waits; "Stop waiting" ends the wait with a box
// that says so, and the program runs on with white images.
TEST(PixelmothThroughThePortal, ANoticeWhileThePortalDoesNotAnswerAndAClearBoxWhenStopped) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 5), session.RestingArea());
    const auto portal = DesktopPortal::NeverAnswering(session.Desktop());
    const HiddenGlobals filter(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    const auto started = std::chrono::steady_clock::now();
    session.Start(WithoutScreenCopy(filter, portal->ClientEnvironment()));

    const std::string notice = ReadTheOneBox(session);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the notice comes soon";
    EXPECT_NE(notice.find("Pixelmoth is waiting for the desktop to answer its request for a screenshot."), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("\nStop waiting   Quit Pixelmoth\n"), std::string::npos) << "its buttons, as the copy key lists them";

    // Closed, as its close box does, it stops waiting; the notice gives way to the box about the
    // stopped wait.
    const auto shown = session.MessageBoxes(kMainWindow);
    ASSERT_EQ(shown.size(), 1u);
    session.Desktop().Command({"[con_id=" + std::to_string(shown.front().id) + "]", "kill"});
    ASSERT_TRUE(WaitUntilReplaced(session, shown.front().id)) << "a box in place of the notice";
    const std::string stopped = ReadTheOneBox(session);
    EXPECT_NE(stopped.find("Pixelmoth stopped waiting for the desktop's answer to its request for a screenshot, so it "
                           "could not read the screen. Press \"actualize\" to ask again."),
              std::string::npos)
        << stopped;
    ASSERT_TRUE(session.CloseMessageBoxes(kMainWindow));
    EXPECT_EQ(session.WaitForScreen(PreviewIsWhite), "");
    EXPECT_EQ(session.Close(), 0);
}

// "Quit Pixelmoth" on the notice, reached with the keys from the notice's default button ("Stop
// waiting"): the program ends at once with status 0, its request withdrawn, no box of its own
// after it, nothing of it left on the screen.
TEST(PixelmothThroughThePortal, QuitOnTheNoticeEndsTheProgramAndWithdrawsItsRequest) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 7), session.RestingArea());
    const auto portal = DesktopPortal::NeverAnswering(session.Desktop());
    const HiddenGlobals filter(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    session.Start(WithoutScreenCopy(filter, portal->ClientEnvironment()));

    ASSERT_EQ(session.WaitForMessageBoxes(kMainWindow).size(), 1u) << "the notice";
    session.Keys({KEY_TAB});
    session.Keys({KEY_SPACE});
    EXPECT_EQ(session.Program().WaitFor(kPatience), 0) << "ended by the button, with status 0";
    EXPECT_TRUE(portal->WaitForWithdrawnRequest()) << "the request withdrawn at the portal";
    EXPECT_TRUE(session.Desktop().FindWindows(kWindowTitle).empty());
    // The compositor draws the screen without the notice at its next frame.
    const Picture picture = PatternPicture(kScreen.width, kScreen.height, 7);
    std::string left = "(no screenshot)";
    for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
         !left.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        left = ScreenDifference(session.Desktop().Screenshot(), picture, session.RestingArea());
    EXPECT_EQ(left, "") << "the desktop's picture alone on the screen";
}

struct RefusalCase {
    const char* name;
    int response;
    const char* sentence;
    const char* wayBack;  // what the message tells the user to do
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PixelmothRefusedByThePortal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PixelmothRefusedByThePortal, SaysWhatToAllowAndKeepsItsWhiteImages) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 4), session.RestingArea());
    const auto portal = DesktopPortal::Answering(session.Desktop(), GetParam().response);
    const HiddenGlobals filter(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    session.Start(WithoutScreenCopy(filter, portal->ClientEnvironment()));

    // The capture fails while the window is made, so the box comes before the main window.
    const std::string text = ReadTheOneBox(session);
    EXPECT_NE(text.find("\nPixelmoth\n"), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().sentence), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().wayBack), std::string::npos) << text;
    ASSERT_TRUE(session.CloseMessageBoxes(kMainWindow));
    EXPECT_EQ(session.Window().client.GetSize(), kMainWindow);
    EXPECT_EQ(session.WaitForScreen(PreviewIsWhite), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(session.Desktop().FindWindows(kWindowTitle).size(), 1u) << "one box for one start";
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PixelmothRefusedByThePortal,
    ::testing::Values(
        // A desktop keeps a refusal (GNOME for good): the next request goes through its own
        // screenshot dialog, and the message names the command that allows it for good.
        RefusalCase{"Refused", 2, "The desktop refused Pixelmoth's request for a screenshot.",
                    "Press \"actualize\" to take the screenshot through the desktop's own screenshot dialog. To allow "
                    "it for good, run: gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore"},
        // A cancel may come from the desktop itself, with nobody asked (KDE's portal without a
        // Pictures folder): the box says so rather than blame the user.
        RefusalCase{"Cancelled", 1, "The desktop cancelled the screenshot, so Pixelmoth could not read the screen.",
                    "If you were not asked, the desktop gave up by itself"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
