// The real program under the window managers and screens users have: where its window comes back
// after a refresh, what it shows then, whether a compositor's image of it reaches the snapshot,
// how it starts, and how it refuses displays it cannot serve.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "PickerControls.h"
#include "X11WindowCases.h"

namespace e2e {
namespace {

constexpr core::Size kScreen{1024, 768};

// What a window may cover on the screen: a compositing window manager's shadow reaches beyond
// its frame.
core::Rect Shadowed(core::Rect outer) {
    constexpr std::int32_t kShadowReach = 48;
    return core::Rect::FromLTRB(outer.left - kShadowReach, outer.top - kShadowReach, outer.right + kShadowReach,
                                outer.bottom + kShadowReach);
}

std::string Place(core::Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

}  // namespace

// Readable parameters in the test list, the same in every build.
void PrintTo(WindowManager manager, std::ostream* out) { *out << WindowManagerName(manager); }

namespace {

class RefreshUnderWindowManager : public X11Window {
protected:
    // After "actualize" was clicked: the places other than `client` at which the window showed
    // once it had gone away for the snapshot, looked at every few milliseconds until it has
    // stood at `client` for a while.
    std::string PlacesShownUntilBackAt(core::Point client) {
        constexpr auto kStill = std::chrono::milliseconds(400);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Session().Desktop().WindowUnmaps() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return "never away";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::string elsewhere;
        auto inPlaceSince = std::chrono::steady_clock::time_point::max();
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const auto window = Session().Window();
            if (window.viewable && window.client.TopLeft() != client) {
                const std::string place = Place(window.client.TopLeft());
                if (elsewhere.find(place) == std::string::npos) elsewhere += (elsewhere.empty() ? "" : " ") + place;
            }
            const bool inPlace = window.viewable && window.client.TopLeft() == client;
            if (!inPlace) inPlaceSince = std::chrono::steady_clock::time_point::max();
            else if (inPlaceSince == std::chrono::steady_clock::time_point::max()) inPlaceSince = now;
            if ((inPlace && now - inPlaceSince >= kStill) || now > deadline) return elsewhere;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_P(RefreshUnderWindowManager, WindowComesBackInPlaceEveryTime) {
    const auto before = Session().SettledWindow();
    EXPECT_EQ(before.client.GetSize(), before.minimumSize) << "the window has the fixed size the program asks for";
    std::ostringstream note;
    note << GetParam().name << ": client before " << Place(before.client.TopLeft()) << ", after";
    int snapshotsWithWindow = 0;
    for (int refresh = 1; refresh <= 5; ++refresh) {
        SCOPED_TRACE("refresh " + std::to_string(refresh));
        const Picture next = PatternPicture(kScreen.width, kScreen.height, 10 + refresh);
        Session().Desktop().SetRootPicture(next, Session().Scratch(), Shadowed(before.outer));
        Session().Desktop().CountWindowUnmaps(before.id);
        Click(kButtonCentre);
        EXPECT_EQ(PlacesShownUntilBackAt(before.client.TopLeft()), "")
            << "the window shows again only where it was, not first elsewhere and then moved back";
        const std::string complaint = WaitForPictureArea(ExpectedWindow(next), {0, 0});
        EXPECT_EQ(complaint, "") << "the window shows the new screen, and nothing of itself in it";
        if (!complaint.empty()) ++snapshotsWithWindow;
        const auto after = Session().SettledWindow();
        note << " " << Place(after.client.TopLeft());
        EXPECT_EQ(after.outer, before.outer);
        EXPECT_EQ(after.client, before.client);
        EXPECT_EQ(after.minimumSize, before.minimumSize);
        EXPECT_TRUE(after.viewable);
    }
    note << "; snapshots not matching the screen: " << snapshotsWithWindow << " of 5";
    std::cout << "[ place    ] " << note.str() << std::endl;
    RecordProperty("places", note.str());
}

// A refresh taken while the window stood partly beyond the screen's right and bottom edges: when
// the user then brings the window fully into view, all of it shows the new snapshot, also what
// lay beyond the screen when the window came back.
TEST_P(RefreshUnderWindowManager, PartBeyondTheScreenShowsTheNewSnapshotWhenItComesIntoView) {
    const auto start = Session().SettledWindow();
    Session().User().MoveWindow(start.id, {600, 500});
    const auto moved = Session().SettledWindow();
    ASSERT_GT(moved.outer.right, kScreen.width) << "the window lies partly beyond the right edge";
    ASSERT_GT(moved.outer.bottom, kScreen.height) << "the window lies partly beyond the bottom edge";

    const Picture next = PatternPicture(kScreen.width, kScreen.height, 7);
    Session().Desktop().SetRootPicture(next, Session().Scratch(), Shadowed(moved.outer));
    Click(kButtonCentre);
    const auto back = Session().SettledWindow();
    ASSERT_TRUE(back.viewable);
    ASSERT_LT(back.client.left + kButtonCentre.x, kScreen.width);

    Session().User().MoveWindow(back.id, {100, 100});
    const auto inView = Session().SettledWindow();
    ASSERT_TRUE(core::Rect::FromSize(kScreen).Contains(inView.outer)) << "the window is fully on the screen";
    EXPECT_EQ(WaitForPictureArea(ExpectedWindow(next), {0, 0}), "");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RefreshUnderWindowManager, ::testing::ValuesIn(XvfbWindowManagerDesktops(kScreen)),
                         DesktopCaseName);

// Under a compositing manager with shadows and fading, the window's image and shadow stay on the
// screen for a while after the window went away; no refreshed snapshot may hold any of them.
// Twenty refreshes: a ghost in one refresh of five passes all of them about once in a hundred.
class RefreshUnderCompositor : public X11Window {};

TEST_P(RefreshUnderCompositor, SnapshotHoldsNoGhostOfTheWindow) {
    constexpr int kRefreshes = 20;
    const auto before = Session().SettledWindow();
    const core::Rect shadowed = Shadowed(before.outer);
    int ghosts = 0;
    for (int refresh = 1; refresh <= kRefreshes; ++refresh) {
        SCOPED_TRACE("refresh " + std::to_string(refresh));
        const Picture next = PatternPicture(kScreen.width, kScreen.height, 20 + refresh % 2);
        Session().Desktop().SetRootPicture(next, Session().Scratch(), shadowed);
        Click(kButtonCentre);
        const std::string complaint = WaitForPictureArea(ExpectedWindow(next), {0, 0});
        EXPECT_EQ(complaint, "");
        if (!complaint.empty()) ++ghosts;
    }
    std::cout << "[ ghosts   ] xcompmgr -c -f over openbox: " << ghosts << " of " << kRefreshes << " snapshots wrong"
              << std::endl;
    EXPECT_EQ(Session().SettledWindow().outer, before.outer);
}

// Some window managers never answer a request for the frame a window will get, fluxbox even
// though it lists the request among its hints. The program asks only a window manager that lists
// it, and only once, so its window is on the screen soon under every one of them.
INSTANTIATE_TEST_SUITE_P(Compositor, RefreshUnderCompositor,
                         ::testing::Values(DesktopCase{"XcompmgrOverOpenbox", [] {
                             PrivateDesktop::Options options{kScreen, 24, WindowManager::Openbox};
                             options.compositor = true;
                             return std::make_unique<XvfbDesktop>(options);
                         }}),
                         DesktopCaseName);

struct StartCase {
    WindowManager manager;
    int mostFrameRequests;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << WindowManagerName(c.manager); }

class StartUnderWindowManager : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUnderWindowManager, WindowShowsSoonAfterAtMostOneFrameRequest) {
    // Generous against a loaded machine, far below the half second each unanswered request cost.
    constexpr auto kSoon = std::chrono::milliseconds(4000);
    PixelmothSession session(PrivateDesktop::Options{kScreen, 24, GetParam().manager});
    session.Desktop().SetRootPicture(PatternPicture(kScreen.width, kScreen.height, 5), session.Scratch());
    session.Desktop().CountFrameExtentsRequests();
    EXPECT_NO_THROW(session.Start(kSoon)) << "the window is viewable soon";
    session.SettledWindow();
    EXPECT_LE(session.Desktop().FrameExtentsRequests(), GetParam().mostFrameRequests);
    EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StartUnderWindowManager,
                         ::testing::Values(StartCase{WindowManager::Fluxbox, 1}, StartCase{WindowManager::Openbox, 1},
                                           StartCase{WindowManager::Twm, 0}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return std::string(WindowManagerName(info.param.manager));
                         });

// Screens smaller than the window's designed place: where that place would leave too little of
// the window on the screen, it opens at the top-left corner, and works there.
// Screens too small for the window at its place, and one just large enough, with where the
// window must open on each.
struct SmallScreenCase {
    const char* name;
    core::Size screen;
    WindowManager manager;
    core::Point place;
};
constexpr SmallScreenCase kSmallScreens[] = {
    {"Plain200x150", {200, 150}, WindowManager::Plain, {0, 0}},
    {"Openbox203x153", {203, 153}, WindowManager::Openbox, {0, 0}},
    {"Plain320x240", {320, 240}, WindowManager::Plain, {0, 0}},
    {"Openbox640x480", {640, 480}, WindowManager::Openbox, kWindowPosition},
};

class SmallScreen : public X11Window {
protected:
    const SmallScreenCase& Screen() const {
        return *std::find_if(std::begin(kSmallScreens), std::end(kSmallScreens),
                             [&](const SmallScreenCase& c) { return GetParam().name == c.name; });
    }
};

TEST_P(SmallScreen, WindowOpensWhereTheUserCanReachIt) {
    const auto window = Session().SettledWindow();
    EXPECT_TRUE(window.viewable);
    EXPECT_EQ(window.outer.TopLeft(), Screen().place);
    const core::Point pick{PW() / 2, 40 + PH() / 2};
    Pick(pick);
    EXPECT_EQ(Desktop().CopyFocusedText(), SnapshotColor(pick));
}

std::vector<DesktopCase> SmallScreenDesktops() {
    std::vector<DesktopCase> cases;
    for (const SmallScreenCase& c : kSmallScreens)
        cases.push_back({c.name, [c] { return std::make_unique<XvfbDesktop>(PrivateDesktop::Options{c.screen, 24, c.manager}); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::ValuesIn(SmallScreenDesktops()), DesktopCaseName);

// Without a display the program says in one line which one it could not open, and ends with
// status 1 instead of the toolkit's abort.
TEST(NoDisplay, SaysSoInOneLineAndExitsWithStatusOne) {
    struct Case {
        const char* what;
        const char* display;
        const char* says;
    };
    const Case cases[] = {
        {"DISPLAY unset", "", "pixelmoth: no display could be opened: DISPLAY is not set"},
        {"no server there", ":65533", "pixelmoth: no display could be opened at \":65533\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult result =
            RunToEnd({{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"XAUTHORITY", ""}});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(Lines(result.output), std::vector<std::string>{c.says});
    }
}

// An 8-bit display shows its colours through a palette; the program refuses it at start, saying
// why, rather than running with a window that never paints and readouts that are all black.
TEST(PaletteDisplay, IsRefusedAtStartWithAMessage) {
    PrivateDesktop desktop(PrivateDesktop::Options{{800, 600}, 8});
    const CommandResult result = RunToEnd(desktop.ProgramEnvironment());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Lines(result.output),
              std::vector<std::string>{"pixelmoth: the display \"" + desktop.DisplayName() +
                                       "\" shows 8-bit colour through a palette; Pixelmoth needs a true-colour display "
                                       "of 15 bits or more"});
}

}  // namespace
}  // namespace e2e
