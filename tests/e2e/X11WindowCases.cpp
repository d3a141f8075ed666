#include "X11WindowCases.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "PickerControls.h"
#include "platform/graphics/IconImage.h"

namespace e2e {
namespace {

#ifdef PIXELMOTH_ICON_FILE
TEST_P(X11Window, OffersTheProgramIconToTheDesktop) {
    std::ifstream file(PIXELMOTH_ICON_FILE, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::vector<std::uint32_t> icon = DecodeIcon32(bytes);
    // Also guards the loop below: both pictures then have 1024 pixels, compared index by index.
    ASSERT_EQ(icon.size(), 32u * 32u) << "the icon file has a 32 x 32 picture";
    const std::vector<Picture> offered = Session().Desktop().WindowIcons(Session().Window().id);
    const auto found = std::find_if(offered.begin(), offered.end(), [](const Picture& p) { return p.width == 32 && p.height == 32; });
    ASSERT_NE(found, offered.end()) << "no 32 x 32 picture among " << offered.size() << " offered";
    int differing = 0;
    for (std::size_t i = 0; i < icon.size(); ++i) {
        // The top byte is alpha and the lower 24 bits are colour. So 0x00FFFFFF and 0x00000000
        // count as equal, while 0xFF102030 and 0xFF102031 differ.
        const std::uint32_t alpha = icon[i] >> 24, shown = found->pixels[i];
        // Where the icon is transparent only the transparency counts.
        if ((shown >> 24) != alpha || (alpha != 0 && (shown & 0x00FFFFFFu) != (icon[i] & 0x00FFFFFFu))) ++differing;
    }
    EXPECT_EQ(differing, 0);
}
#endif

// A window manager that grabs a press to focus the window holds the pointer until it lets the
// press through to the window. Stopped for a moment, it stands in for one that a busy machine
// keeps waiting: the pick still reads where it was made.
TEST_P(X11Window, PickReadsWhereItWasMadeWhileTheWindowManagerHoldsThePointer) {
    const Process* manager = Session().Desktop().WindowManagerProcess();
    if (manager == nullptr) GTEST_SKIP() << "no window manager to hold the pointer";
    const core::Point pick{PW() / 3, 40 + PH() / 3};
    Desktop().MoveTo(ToScreen(pick));
    manager->Signal(SIGSTOP);
    // Goes on however the case ends.
    std::jthread resume([manager] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        manager->Signal(SIGCONT);
    });
    Desktop().Press(1);
    Desktop().Release(1);
    Desktop().Settle();
    EXPECT_EQ(Desktop().CopyReadout(), SnapshotColor(pick));
    EXPECT_EQ(WaitForPictureArea(Expected(), ZoomOriginFor(pick)), "");
}

TEST_P(X11Window, RefreshShowsTheNewScreenWithTheWindowBackInPlace) {
    const core::Point pick{PW() / 2, 40 + PH() / 2};
    Pick(pick);
    const std::string readout = Desktop().CopyReadout();
    // Makes sure the readout is right before the refresh; otherwise the equality at the end could
    // hold between two wrong texts.
    ASSERT_EQ(readout, SnapshotColor(pick));
    const auto before = Session().Window();

    const core::Size screen = Desktop().ScreenSize();
    const Picture next = PatternPicture(screen.width, screen.height, 2);
    Session().Desktop().SetRootPicture(next, Session().Scratch(), before.outer);
    Click(kButtonCentre);

    // The new snapshot holds no trace of the window, which was out of sight while it was taken;
    // the magnifier shows the new screen at the old place.
    const ExpectedWindow refreshed(next);
    // Waiting for the new picture comes first, since the window's place and the readout mean
    // something here once the refresh is done.
    EXPECT_EQ(WaitForPictureArea(refreshed, ZoomOriginFor(pick)), "");
    const auto after = Session().Window();
    EXPECT_EQ(after.outer, before.outer);
    EXPECT_EQ(after.client, before.client);
    // The picked colour belongs to the old screen and has to outlive the refresh, although the
    // magnifier now shows new pixels at that place.
    EXPECT_EQ(Desktop().CopyReadout(), readout);
}

TEST_P(X11Window, RefreshLeavesTheWindowWhereTheUserMovedIt) {
    // The window as a user first gets hold of it: where the window manager has put it and the
    // program has seen it. (The program takes a move in the moments after it placed its window
    // for the window manager's answer to that placement.)
    const auto before = Session().SettledWindow();
    const core::Point by{70, 45};
    DesktopUser& user = Session().User();
    if (X11().Options().windowManager != WindowManager::Plain) {
        // Dragged by its title bar, above the client area.
        const core::Point title{before.client.left + 100, (before.outer.top + before.client.top) / 2};
        user.MoveTo(title);
        user.Press();
        user.MoveTo({title.x + by.x / 2, title.y + by.y / 2});
        user.MoveTo({title.x + by.x, title.y + by.y});
        user.Release();
    } else {
        user.MoveWindow(before.id, {before.client.left + by.x, before.client.top + by.y});
    }
    const core::Rect movedOuter = before.outer.Translated(by.x, by.y);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Session().Window().outer != movedOuter && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Session().Window().outer, movedOuter);

    const core::Size screen = Desktop().ScreenSize();
    const Picture next = PatternPicture(screen.width, screen.height, 4);
    Session().Desktop().SetRootPicture(next, Session().Scratch(), movedOuter);
    Click(kButtonCentre);
    EXPECT_EQ(WaitForPictureArea(ExpectedWindow(next), {0, 0}), "");
    EXPECT_EQ(Session().Window().outer, movedOuter) << "the refresh brings the window back where the user left it";
}

}  // namespace
}  // namespace e2e
