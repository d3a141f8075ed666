// The real program on a private X server, driven from outside as a user drives it: pointer and
// keys through xdotool, the readout through the clipboard, the window through screenshots.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <algorithm>

#include "platform/graphics/IconImage.h"
#include "ui/WindowLayout.h"
#include "PickerTest.h"

namespace e2e {
namespace {

constexpr core::Point kWindowPosition{202, 152};
// The window colour of the top band.
constexpr const char* kBackground = "#F0F0F0";

struct DesktopCase {
    const char* name;
    core::Size size;
    bool windowManager;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PixelmothOnX11 : public PickerTest, public ::testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override { StartPicker(GetParam().size, GetParam().windowManager, 1); }
};

TEST_P(PixelmothOnX11, OpensAtItsPlaceWithTheSizeTheScreenGivesAndCannotBeResized) {
    const auto window = session_->Window();
    const core::Size screen = GetParam().size;
    const core::Rect outer = core::Rect::FromPointSize(kWindowPosition, window_layout::WindowSize(screen));
    EXPECT_EQ(window.outer, outer) << "the outer rectangle, frame included, is what the program sets";
    if (GetParam().windowManager) {
        EXPECT_TRUE(outer.Contains(window.client) && window.client != outer) << "the frame surrounds the client area";
    } else {
        EXPECT_EQ(window.client, outer) << "without a window manager there is no frame";
    }
    EXPECT_EQ(window.minimumSize, window.client.GetSize());
    EXPECT_EQ(window.maximumSize, window.client.GetSize());
    if (GetParam().windowManager) {
        const auto allowed = session_->Desktop().AllowedActions(window.id);
        auto allows = [&](const char* action) { return std::find(allowed.begin(), allowed.end(), action) != allowed.end(); };
        EXPECT_TRUE(allows("_NET_WM_ACTION_MOVE"));
        EXPECT_TRUE(allows("_NET_WM_ACTION_MINIMIZE"));
        EXPECT_TRUE(allows("_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_RESIZE"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(allows("_NET_WM_ACTION_MAXIMIZE_VERT"));
    }
}

#ifdef PIXELMOTH_ICON_FILE
TEST_P(PixelmothOnX11, OffersTheProgramIconToTheDesktop) {
    std::ifstream file(PIXELMOTH_ICON_FILE, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::vector<std::uint32_t> icon = DecodeIcon32(bytes);
    ASSERT_EQ(icon.size(), 32u * 32u) << "the icon file has a 32 x 32 picture";
    const std::vector<Picture> offered = session_->Desktop().WindowIcons(session_->Window().id);
    const auto found = std::find_if(offered.begin(), offered.end(), [](const Picture& p) { return p.width == 32 && p.height == 32; });
    ASSERT_NE(found, offered.end()) << "no 32 x 32 picture among " << offered.size() << " offered";
    int differing = 0;
    for (std::size_t i = 0; i < icon.size(); ++i) {
        const std::uint32_t alpha = icon[i] >> 24, shown = found->pixels[i];
        // Where the icon is transparent only the transparency counts.
        if ((shown >> 24) != alpha || (alpha != 0 && (shown & 0x00FFFFFFu) != (icon[i] & 0x00FFFFFFu))) ++differing;
    }
    EXPECT_EQ(differing, 0);
}
#endif

TEST_P(PixelmothOnX11, PickShowsTheExactScreenPixelAndMovesTheMagnifier) {
    struct Case {
        const char* what;
        core::Point at;
        std::string readout;
        bool movesMagnifier;
    };
    const std::vector<Case> cases = {
        {"preview's top-left pixel", {0, 40}, SnapshotColor({0, 40}), true},
        {"preview's bottom-right pixel", {PW() - 1, PH() + 39}, SnapshotColor({PW() - 1, PH() + 39}), true},
        {"inside the preview", {PW() / 2 + 1, 40 + PH() / 3}, SnapshotColor({PW() / 2 + 1, 40 + PH() / 3}), true},
        {"the frame's left side", {PW(), 100}, "#000000", true},
        {"the row above the preview", {10, 39}, kBackground, false},
    };
    core::Point zoom{0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_->Pick(c.at);
        EXPECT_EQ(session_->Readout(), c.readout);
        if (c.movesMagnifier) zoom = ZoomOriginFor(c.at);
        EXPECT_EQ(session_->WaitForPictureArea(*expected_, zoom), "");
    }
}

TEST_P(PixelmothOnX11, DragKeepsSamplingWhereverThePointerGoesUntilRelease) {
    const core::Point start = DragStart();
    // The last point of every drag over the preview, where the magnifier stays once the pointer
    // leaves the preview.
    const core::Point via = DragVia();
    for (const DragEnd& c : DragEnds()) {
        SCOPED_TRACE(c.what);
        session_->Drag(start, {via}, c.to);
        EXPECT_EQ(session_->Readout(), c.readout);
    }
    // A release over the button after a drag begun on the window is no click: no refresh ran,
    // and the magnified view did not move while the pointer was over it.
    EXPECT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(via)), "");
}

TEST_P(PixelmothOnX11, ReleasingAnotherButtonEndsTheDrag) {
    const core::Point start{PW() / 4, 40 + PH() / 4};
    const core::Point later{PW() / 2, 40 + PH() / 2};
    session_->User().MoveTo(session_->ToScreen(start));
    session_->User().Press(1);
    session_->User().Press(3);
    session_->User().Release(3);
    session_->User().MoveTo(session_->ToScreen(later));
    session_->User().Release(1);
    EXPECT_EQ(session_->Readout(), SnapshotColor(start));
    EXPECT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(start)), "");
}

TEST_P(PixelmothOnX11, RefreshShowsTheNewScreenWithTheWindowBackInPlace) {
    const core::Point pick{PW() / 2, 40 + PH() / 2};
    session_->Pick(pick);
    const std::string readout = session_->Readout();
    ASSERT_EQ(readout, SnapshotColor(pick));
    const auto before = session_->Window();

    const Picture next = PatternPicture(GetParam().size.width, GetParam().size.height, 2);
    session_->Desktop().SetRootPicture(next, session_->Scratch(), before.outer);
    session_->User().Click(session_->ToScreen(kButtonCentre));

    // The new snapshot holds no trace of the window, which was out of sight while it was taken;
    // the magnifier shows the new screen at the old place.
    const ExpectedWindow refreshed(next);
    EXPECT_EQ(session_->WaitForPictureArea(refreshed, ZoomOriginFor(pick)), "");
    const auto after = session_->Window();
    EXPECT_EQ(after.outer, before.outer);
    EXPECT_EQ(after.client, before.client);
    EXPECT_EQ(session_->Readout(), readout);
}

TEST_P(PixelmothOnX11, RefreshLeavesTheWindowWhereTheUserMovedIt) {
    const auto before = session_->Window();
    const core::Point by{70, 45};
    if (GetParam().windowManager) {
        // Dragged by its title bar, above the client area.
        const core::Point title{before.client.left + 100, (before.outer.top + before.client.top) / 2};
        session_->User().MoveTo(title);
        session_->User().Press();
        session_->User().MoveTo({title.x + by.x / 2, title.y + by.y / 2});
        session_->User().MoveTo({title.x + by.x, title.y + by.y});
        session_->User().Release();
    } else {
        session_->User().MoveWindow(before.id, {before.client.left + by.x, before.client.top + by.y});
    }
    const core::Rect movedOuter = before.outer.Translated(by.x, by.y);
    const auto deadline = std::chrono::steady_clock::now() + PixelmothSession::kPatience;
    while (session_->Window().outer != movedOuter && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(session_->Window().outer, movedOuter);

    const Picture next = PatternPicture(GetParam().size.width, GetParam().size.height, 4);
    session_->Desktop().SetRootPicture(next, session_->Scratch(), movedOuter);
    session_->User().Click(session_->ToScreen(kButtonCentre));
    EXPECT_EQ(session_->WaitForPictureArea(ExpectedWindow(next), {0, 0}), "");
    EXPECT_EQ(session_->Window().outer, movedOuter) << "the refresh brings the window back where the user left it";
}

TEST_P(PixelmothOnX11, LinkLabelTakesItsColoursAndOpensItsLink) {
#ifndef PIXELMOTH_LINK
    GTEST_SKIP() << "the window's description has no link label";
#else
    const core::Rect label = core::Rect::FromLTRB(224, 16, 224 + 137, 16 + 13);
    const core::Point over{label.left + 12, label.top + 6};
    constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kNavy = 0x000080;
    auto shows = [&](std::uint32_t colour) {
        return [&, colour](const Picture& shot, core::Point origin) -> std::string {
            const int wanted = CountColor(shot, origin, label, colour);
            int others = 0;
            for (std::uint32_t c : {kRed, kBlue, kNavy})
                if (c != colour) others += CountColor(shot, origin, label, c);
            if (wanted > 0 && others == 0) return {};
            return "label pixels in " + HexColor(colour) + ": " + std::to_string(wanted) +
                   ", in the other link colours: " + std::to_string(others);
        };
    };
    auto openerCalls = [&] {
        std::istringstream record(ReadFile(session_->OpenerRecord()));
        std::vector<std::string> calls;
        for (std::string line; std::getline(record, line);) calls.push_back(line);
        return calls;
    };
    auto waitForCalls = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + PixelmothSession::kPatience;
        while (openerCalls().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const auto client = session_->Window().client.GetSize();
    struct Away {
        const char* what;
        core::Point at;
    };
    // The pointer leaves the label for the window's own surface, for a native control, and out
    // of the window altogether.
    const Away aways[] = {
        {"the top band", {label.right + 40, 20}},
        {"the edit box", kEditCentre},
        {"outside the window", {client.width + 30, 20}},
    };

    EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "at start";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        session_->User().MoveTo(session_->ToScreen(over));
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered";
        session_->User().MoveTo(session_->ToScreen(away.at));
        EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "left";
    }
    EXPECT_TRUE(openerCalls().empty()) << "hovering opens nothing";

    session_->User().Click(session_->ToScreen(over));
    waitForCalls(1);
    EXPECT_EQ(openerCalls(), std::vector<std::string>{std::string("1:") + PIXELMOTH_LINK})
        << "the opener gets the link as its one argument";
    EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "still hovered after the click";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        session_->User().MoveTo(session_->ToScreen(away.at));
        EXPECT_EQ(session_->WaitForScreen(shows(kNavy)), "") << "left after the click";
        session_->User().MoveTo(session_->ToScreen(over));
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered after the click";
    }

    // Well apart from the first click; of a double click only the first press and release count.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    session_->User().DoubleClick(session_->ToScreen(over));
    waitForCalls(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(openerCalls().size(), 2u) << "a double click opens the link once";
#endif
}

TEST_P(PixelmothOnX11, KeyboardFocusStartsInTheEditBox) {
    // Picks on the window do not take the focus, so the keys reach the edit box that had it
    // from the start: the readout can be copied without touching the box.
    const core::Point pick{PW() / 5, 40 + PH() / 5};
    session_->Pick(pick);
    EXPECT_EQ(CopyWithKeys(), SnapshotColor(pick));
    EXPECT_EQ(session_->User().Clipboard("primary"), SnapshotColor(pick)) << "selected text is the primary selection";
}

TEST_P(PixelmothOnX11, TerminationSignalClosesTheWindowCleanly) {
    session_->Program().Signal(SIGTERM);
    EXPECT_EQ(session_->Program().WaitFor(PixelmothSession::kPatience), 0);
    closed_ = true;
}

INSTANTIATE_TEST_SUITE_P(Desktops, PixelmothOnX11,
                         ::testing::Values(DesktopCase{"Plain1024x768", {1024, 768}, false},
                                           DesktopCase{"Openbox1024x768", {1024, 768}, true},
                                           DesktopCase{"Plain1000x700", {1000, 700}, false},
                                           DesktopCase{"Openbox1000x700", {1000, 700}, true}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(session.Readout(), HexColor(expected.SnapshotPixel({3 * pick.x, 3 * (pick.y - 40)})));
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
        EXPECT_EQ(session.Readout(), HexColor(screen.At(3 * at.x, 3 * (at.y - 40)))) << "pick at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(session.Close(), 0);
}

}  // namespace
}  // namespace e2e
