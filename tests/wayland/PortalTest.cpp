// The program where the compositor's screen copy cannot be reached, so that it reads the screen
// through the desktop portal: the real xdg-desktop-portal on a private session bus, and a
// stand-in for the answers of a desktop whose user cancels or refuses (the real one takes every
// screenshot a program outside a sandbox asks for, whatever its permission store holds). The
// program runs as a Wayland client that does not see the screen copy protocol, as on GNOME or
// KDE, or as an X11 client of sway's XWayland with no Wayland display to turn to, which a user
// gets with QT_QPA_PLATFORM=xcb on any Wayland desktop.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DesktopPortal.h"
#include "ExpectedWindow.h"
#include "HiddenGlobals.h"
#include "WaylandSession.h"

namespace e2e {
namespace {

constexpr core::Size kScreen{1024, 768};
const core::Size kMainWindow{1024 / 3 + 10 + 768 / 3, 768 / 3 + 80};

// The program as an X11 client of the session's XWayland, reaching nothing of the Wayland
// compositor itself, and `portal` as its desktop portal.
Environment ThroughXWayland(WaylandSession& session, const DesktopPortal& portal) {
    Environment environment = portal.ClientEnvironment();
    environment["DISPLAY"] = session.Desktop().XWaylandDisplay();
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["WAYLAND_DISPLAY"] = "";
    return environment;
}

std::string X11Clipboard(WaylandSession& session) {
    // Quiet while nothing is on the clipboard yet.
    return RunCommand({"sh", "-c", "xclip -o -selection clipboard 2>/dev/null"}, {{"DISPLAY", session.Desktop().XWaylandDisplay()}},
                      std::chrono::seconds(5))
        .output;
}

// Presses `keys` until `done` holds: now and then a key gets lost between wtype and XWayland.
template <typename Predicate>
bool PressUntil(WaylandSession& session, const std::vector<std::string>& keys, Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + 2 * WaylandSession::kPatience;
    for (auto next = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() < deadline;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= next) {
            session.Keys(keys);
            next = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

core::Rect RestingArea(const WaylandSession& session) {
    const core::Point at = session.RestingPlace();
    return core::Rect::FromLTRB(at.x - 16, at.y - 16, at.x + 1, at.y + 1);
}

TEST(PixelmothThroughThePortal, ShowsTheScreenToAnX11ProgramUnderXWayland) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, true});
    Picture screen = PatternPicture(kScreen.width, kScreen.height, 3);
    session.Desktop().SetPicture(screen, RestingArea(session));
    // The compositor draws the parked pointer into the portal's picture too.
    const Picture shot = session.Desktop().Screenshot();
    for (std::int32_t y = RestingArea(session).top; y < kScreen.height; ++y)
        for (std::int32_t x = RestingArea(session).left; x < kScreen.width; ++x) screen.Set(x, y, shot.At(x, y));
    const ExpectedWindow expected(screen);
    const auto portal = DesktopPortal::Real(session.Desktop());
    session.Start(ThroughXWayland(session, *portal));

    EXPECT_EQ(session.Window().appId, "") << "an X11 window";
    EXPECT_EQ(session.Window().client.GetSize(), kMainWindow);
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    // A pick: the magnifier shows the snapshot around it, and the box its exact colour. (Under
    // sway's XWayland only the first press of the virtual pointer reaches an X11 window here, so
    // there is one.)
    const core::Point pick{123, 151};
    session.Pick(pick);
    EXPECT_EQ(session.WaitForPictureArea(expected, {3 * pick.x - 60, 3 * (pick.y - 40) - 60}), "");
    const std::string colour = HexColor(expected.SnapshotPixel({3 * pick.x, 3 * (pick.y - 40)}));
    session.Click({88 + 60, 8 + 10});
    session.ParkPointer();
    EXPECT_TRUE(PressUntil(session, {"-M", "ctrl", "a", "c", "-m", "ctrl"}, [&] { return X11Clipboard(session) == colour; }))
        << "the box's text reads " << X11Clipboard(session) << ", not " << colour;
    EXPECT_EQ(session.Close(), 0);
}

// What the compositor draws into every picture of the screen, the portal's included: the picture
// with the parked pointer on it.
Picture AsShown(WaylandSession& session, Picture picture) {
    const Picture shot = session.Desktop().Screenshot();
    const core::Rect resting = RestingArea(session);
    for (std::int32_t y = resting.top; y < resting.bottom; ++y)
        for (std::int32_t x = resting.left; x < resting.right; ++x) picture.Set(x, y, shot.At(x, y));
    return picture;
}

TEST(PixelmothThroughThePortal, ShowsTheScreenToAWaylandProgramWithoutScreenCopy) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 6), RestingArea(session));
    const Picture screen = AsShown(session, PatternPicture(kScreen.width, kScreen.height, 6));
    const ExpectedWindow expected(screen);
    const auto portal = DesktopPortal::Real(session.Desktop());
    const HiddenGlobals withoutScreenCopy(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    Environment environment = withoutScreenCopy.ClientEnvironment();
    for (const auto& [name, value] : portal->ClientEnvironment()) environment[name] = value;
    session.Start(environment);

    EXPECT_EQ(session.Window().appId, "pixelmoth") << "a Wayland window";
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    const core::Point picks[] = {{0, 40}, {expected.PreviewWidth() - 1, 40 + expected.PreviewHeight() - 1}, {123, 151}};
    for (const core::Point pick : picks) {
        SCOPED_TRACE(::testing::Message() << "pick at (" << pick.x << ", " << pick.y << ")");
        session.Pick(pick);
        EXPECT_EQ(session.Readout(), HexColor(expected.SnapshotPixel({3 * pick.x, 3 * (pick.y - 40)})));
        EXPECT_EQ(session.WaitForPictureArea(expected, {3 * pick.x - 60, 3 * (pick.y - 40) - 60}), "");
    }
    EXPECT_EQ(session.Close(), 0);
}

// Neither the screen copy nor a portal, as on a desktop with neither: one box that says what
// was tried at start-up, the program runs on with white images, and an "actualize" that fails
// again says so again.
TEST(PixelmothThroughThePortal, SaysWhatItTriedWhenNothingWorks) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, false});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 8), RestingArea(session));
    const HiddenGlobals withoutScreenCopy(session.Desktop(), {"zwlr_screencopy_manager_v1"});
    Environment environment = withoutScreenCopy.ClientEnvironment();
    environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + session.Scratch() + "/no-bus";
    environment["XDG_CURRENT_DESKTOP"] = "TestDesktop";
    session.Start(environment);

    auto boxes = [&] {
        std::vector<SwayDesktop::WindowPlace> found;
        for (const auto& window : session.Desktop().FindWindows(WaylandSession::kTitle))
            if (window.client.GetSize() != kMainWindow) found.push_back(window);
        return found;
    };
    // The text is read once: a second copy from a box through the filter's socket has broken the
    // program's connection here.
    auto readAndDismissBox = [&](const char* when, bool read) {
        SCOPED_TRACE(when);
        const auto deadline = std::chrono::steady_clock::now() + WaylandSession::kPatience;
        while (boxes().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(boxes().size(), 1u) << "one message box";
        const auto box = boxes().front();
        if (read) {
            const core::Point inBox{box.client.left + box.client.Width() / 2, box.client.top + 20};
            session.MoveTo({inBox.x - session.Window().client.left, inBox.y - session.Window().client.top});
            session.Press();
            session.Release();
            session.ParkPointer();
            // Clicked into first, as a user would: without that click the copy key took no effect
            // on a box that was the program's first window here.
            const std::string text = session.CopyWithKeys();
            EXPECT_NE(text.find("\nPixelmoth\n"), std::string::npos) << text;
            for (const char* part : {"Pixelmoth cannot read the screen on this Wayland desktop (TestDesktop).",
                                     "Tried: the wlroots screen copy: ", "; the desktop portal's screenshot: "})
                EXPECT_NE(text.find(part), std::string::npos) << text;
        }
        // Closed as its close box would close it: after the keys above, Return now and then
        // does not reach it.
        session.Desktop().Command({"[con_id=" + std::to_string(box.id) + "]", "kill"});
        const auto gone = std::chrono::steady_clock::now() + WaylandSession::kPatience;
        while (!boxes().empty() && std::chrono::steady_clock::now() < gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(boxes().empty()) << "the box did not close";
    };
    readAndDismissBox("at start-up", true);
    const core::Rect preview = core::Rect::FromLTRB(0, 40, kScreen.width / 3, 40 + kScreen.height / 3);
    auto previewIsWhite = [&](const Picture& shot, core::Point origin) -> std::string {
        const int white = CountColor(shot, origin, preview, 0xFFFFFF);
        if (white == preview.Width() * preview.Height()) return {};
        return std::to_string(preview.Width() * preview.Height() - white) + " preview pixels are not white";
    };
    EXPECT_EQ(session.WaitForScreen(previewIsWhite), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(session.Desktop().FindWindows(WaylandSession::kTitle).size(), 1u) << "one box for one start";

    session.Click({8 + 37, 8 + 12});
    session.ParkPointer();
    readAndDismissBox("after actualize", false);
    EXPECT_EQ(session.WaitForScreen(previewIsWhite), "");
    EXPECT_EQ(session.Close(), 0);
}

struct RefusalCase {
    const char* name;
    int response;
    const char* sentence;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PixelmothRefusedByThePortal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PixelmothRefusedByThePortal, SaysWhatToAllowAndKeepsItsWhiteImages) {
    WaylandSession session(SwayDesktop::Options{kScreen, 1, true});
    session.Desktop().SetPicture(PatternPicture(kScreen.width, kScreen.height, 4), RestingArea(session));
    const auto portal = DesktopPortal::Answering(session.Desktop(), GetParam().response);
    session.Start(ThroughXWayland(session, *portal));

    // The capture fails while the window is made: the first window is the message box, captioned
    // as the program. Its copy key puts caption and text on the clipboard.
    const auto box = session.Window();
    ASSERT_NE(box.client.GetSize(), kMainWindow) << "the message box, not the main window, shows first";
    std::string copied;
    EXPECT_TRUE(PressUntil(session, {"-M", "ctrl", "c", "-m", "ctrl"}, [&] {
        copied = X11Clipboard(session);
        return !copied.empty();
    }));
    EXPECT_NE(copied.find("\nPixelmoth\n"), std::string::npos) << copied;
    EXPECT_NE(copied.find(GetParam().sentence), std::string::npos) << copied;
    EXPECT_NE(copied.find("Pixelmoth needs permission to take screenshots: allow it when the desktop asks, or in the "
                          "desktop's privacy or screenshot settings"),
              std::string::npos)
        << copied;

    // Once dismissed, the main window comes, with the images as they were made: white, nothing
    // black passed off as the screen, and no second box for the same start.
    ASSERT_TRUE(PressUntil(session, {"-k", "Return"}, [&] { return session.Window().client.GetSize() == kMainWindow; }));
    const core::Rect preview = core::Rect::FromLTRB(0, 40, kScreen.width / 3, 40 + kScreen.height / 3);
    EXPECT_EQ(session.WaitForScreen([&](const Picture& shot, core::Point origin) -> std::string {
        const int white = CountColor(shot, origin, preview, 0xFFFFFF);
        if (white == preview.Width() * preview.Height()) return {};
        return std::to_string(preview.Width() * preview.Height() - white) + " preview pixels are not white";
    }), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(session.Desktop().FindWindows(WaylandSession::kTitle).size(), 1u) << "one box for one start";
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PixelmothRefusedByThePortal,
    ::testing::Values(RefusalCase{"Refused", 2, "The desktop refused Pixelmoth's request for a screenshot."},
                      RefusalCase{"CancelledByTheUser", 1, "The screenshot was cancelled, so Pixelmoth could not read the screen."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
