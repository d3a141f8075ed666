// The picker's cases that hold on every desktop: the pick, the drag that keeps sampling,
// releasing another button, the keyboard focus and the link label. Each runs on a fresh desktop
// of the table its test program instantiates Picker with.

#include "PickerCases.h"

#include <random>
#include <thread>

#include "PickerControls.h"
#include "StandInOpener.h"

namespace e2e {

void Picker::SetUp() {
    desktop_ = GetParam().make();
    const core::Size screen = desktop_->ScreenSize();
    expected_ = std::make_unique<ExpectedWindow>(desktop_->ShowPicture(PatternPicture(screen.width, screen.height, 1)));
    desktop_->StartProgram();
    ASSERT_EQ(WaitForPictureArea(*expected_, {0, 0}), "") << "at start";
}

void Picker::TearDown() {
    if (desktop_ && !closed_) {
        EXPECT_EQ(desktop_->CloseProgram(), 0) << "closing the window must end the program cleanly";
    }
}

core::Point Picker::ToScreen(core::Point client) {
    const core::Point origin = desktop_->ClientRect().TopLeft();
    return {origin.x + client.x, origin.y + client.y};
}

core::Point Picker::Reachable(core::Point client, Toward x, Toward y) {
    const std::int32_t step = desktop_->PointerStep();
    if (step == 1) return client;
    const core::Point origin = desktop_->ClientRect().TopLeft();
    auto onGrid = [step](std::int32_t screen, Toward toward) {
        std::int32_t below = screen / step * step;
        if (below > screen) below -= step;  // the division rounds towards zero
        return below == screen || toward == Toward::Less ? below : below + step;
    };
    return {onGrid(origin.x + client.x, x) - origin.x, onGrid(origin.y + client.y, y) - origin.y};
}

void Picker::Pick(core::Point client) { Drag(client, {}, client); }

void Picker::Drag(core::Point from, const std::vector<core::Point>& via, core::Point to) {
    desktop_->MoveTo(ToScreen(from));
    desktop_->Press(1);
    for (core::Point p : via) desktop_->MoveTo(ToScreen(p));
    if (!via.empty() || to.x != from.x || to.y != from.y) desktop_->MoveTo(ToScreen(to));
    desktop_->Release(1);
    desktop_->Settle();
}

void Picker::ExpectPickShowsTheSnapshot(core::Point client) {
    Pick(client);
    EXPECT_EQ(desktop_->CopyReadout(), SnapshotColor(client));
    EXPECT_EQ(WaitForPictureArea(*expected_, ZoomOriginFor(client)), "");
}

void Picker::Click(core::Point client) {
    desktop_->MoveTo(ToScreen(client));
    desktop_->Press(1);
    desktop_->Release(1);
}

void Picker::DoubleClick(core::Point client) {
    Click(client);
    // Well inside any double-click time.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    desktop_->Press(1);
    desktop_->Release(1);
}

std::string Picker::WaitForScreen(const ScreenCheck& check) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const Picture shot = desktop_->Screenshot();
        const std::string complaint = check(shot, desktop_->ClientRect().TopLeft());
        if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string Picker::WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin, core::Rect region) {
    const Picture area = expected.PictureArea(zoomOrigin);
    // A window manager with a wide frame leaves a client area narrower than the picture area.
    core::Rect shown = expected.Area().Intersected(core::Rect::FromSize(desktop_->ClientRect().GetSize()));
    if (!region.IsEmpty()) shown = shown.Intersected(region);
    return WaitForScreen([&](const Picture& shot, core::Point origin) { return CompareArea(shot, origin, area, shown); });
}

std::string Picker::SnapshotColor(core::Point client) const {
    return HexColor(expected_->SnapshotPixel(window_layout::PickedSnapshotPoint(client)));
}

namespace {

TEST_P(Picker, PickShowsTheExactScreenPixelAndMovesTheMagnifier) {
    struct Case {
        std::string what;
        core::Point at;
        std::string readout;  // empty: the snapshot's pixel there
        bool movesMagnifier;
    };
    using T = Toward;
    // The preview's corners reached from inside; the frame and the row above from outside.
    std::vector<Case> cases = {
        {"preview's top-left pixel", Reachable({0, 40}, T::More, T::More), "", true},
        {"preview's top-right pixel", Reachable({PW() - 1, 40}, T::Less, T::More), "", true},
        {"preview's bottom-left pixel", Reachable({0, PH() + 39}, T::More, T::Less), "", true},
        {"preview's bottom-right pixel", Reachable({PW() - 1, PH() + 39}), "", true},
        {"inside the preview", Reachable({PW() / 2 + 1, 40 + PH() / 3}), "", true},
        {"the frame's left side", Reachable({PW(), 100}, T::More, T::Less), "#000000", true},
        {"the row above the preview", Reachable({10, 39}), kBackground, false},
    };
    std::mt19937 random(11);
    for (int i = 0; i < 5; ++i) {
        const core::Point at{static_cast<std::int32_t>(random() % PW()), 40 + static_cast<std::int32_t>(random() % PH())};
        cases.push_back({"random point " + std::to_string(i), Reachable(at), "", true});
    }
    for (Case& c : cases)
        if (c.readout.empty()) c.readout = SnapshotColor(c.at);
    core::Point zoom{0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pick(c.at);
        EXPECT_EQ(Desktop().CopyReadout(), c.readout);
        if (c.movesMagnifier) zoom = ZoomOriginFor(c.at);
        EXPECT_EQ(WaitForPictureArea(Expected(), zoom), "");
    }
}

TEST_P(Picker, DragKeepsSamplingWhereverThePointerGoesUntilRelease) {
    const core::Point start = Reachable({PW() / 3, 40 + PH() / 3});
    // The last point of every drag over the preview, where the magnifier stays once the pointer
    // leaves the preview.
    const core::Point via = Reachable({start.x + 5, start.y + 5});
    const core::Size client = Desktop().ClientRect().GetSize();
    const core::Point overView = Reachable({PW() + 30, 100});
    // Over the magnified view the readout is what it shows, still around the last pick.
    const Picture afterVia = Expected().PictureArea(ZoomOriginFor(via));
    const core::Point backOver = Reachable({PW() - 7, 40 + PH() - 9});
    struct End {
        const char* what;
        core::Point to;
        std::string readout;
    };
    const End ends[] = {
        {"back over the preview", backOver, SnapshotColor(backOver)},
        {"over the edit box", Reachable(kEditCentre), kFailedRead},
        {"over the button", Reachable(kButtonCentre), kFailedRead},
        {"left of the window in the preview's rows", Reachable({-5, 100}), kFailedRead},
        {"right of the window", Reachable({client.width + 20, 100}), kFailedRead},
        {"below the window", Reachable({50, client.height + 20}), kFailedRead},
        {"over the magnified view", overView, HexColor(afterVia.At(overView.x, overView.y))},
    };
    // The magnified view, away from the pointer over the preview, shows each move handled before
    // the next: a desktop may merge motions that queue up.
    const core::Rect view = Expected().MagnifiedViewFrame();
    for (const End& c : ends) {
        SCOPED_TRACE(c.what);
        Desktop().MoveTo(ToScreen(start));
        Desktop().Press(1);
        ASSERT_EQ(WaitForPictureArea(Expected(), ZoomOriginFor(start), view), "") << "after the press";
        Desktop().MoveTo(ToScreen(via));
        ASSERT_EQ(WaitForPictureArea(Expected(), ZoomOriginFor(via), view), "") << "after the move";
        Desktop().MoveTo(ToScreen(c.to));
        Desktop().Release(1);
        Desktop().Settle();
        EXPECT_EQ(Desktop().CopyReadout(), c.readout);
    }
    // A release over the button after a drag begun on the window is no click: no refresh ran,
    // and the magnified view did not move while the pointer was over it.
    EXPECT_EQ(WaitForPictureArea(Expected(), ZoomOriginFor(via)), "");
}

TEST_P(Picker, ReleasingAnotherButtonEndsTheDrag) {
    const core::Point start = Reachable({PW() / 4, 40 + PH() / 4});
    const core::Point later = Reachable({PW() / 2, 40 + PH() / 2});
    Desktop().MoveTo(ToScreen(start));
    Desktop().Press(1);
    Desktop().Press(3);
    Desktop().Release(3);
    Desktop().MoveTo(ToScreen(later));
    Desktop().Release(1);
    Desktop().Settle();
    EXPECT_EQ(Desktop().CopyReadout(), SnapshotColor(start));
    EXPECT_EQ(WaitForPictureArea(Expected(), ZoomOriginFor(start)), "");
}

TEST_P(Picker, KeyboardFocusStartsInTheEditBox) {
    // Picks on the window do not take the focus, so the keys reach the edit box that had it
    // from the start: the readout can be copied without touching the box.
    const core::Point pick = Reachable({PW() / 5, 40 + PH() / 5});
    Pick(pick);
    EXPECT_EQ(Desktop().CopyFocusedText(), SnapshotColor(pick));
    if (const auto primary = Desktop().PrimarySelection()) {
        EXPECT_EQ(*primary, SnapshotColor(pick)) << "selected text is the primary selection";
    }
}

TEST_P(Picker, LinkLabelTakesItsColoursAndOpensItsLink) {
#ifndef PIXELMOTH_LINK
    GTEST_SKIP() << "the window's description has no link label";
#else
    auto shows = [](std::uint32_t colour) {
        return [colour](const Picture& shot, core::Point origin) -> std::string {
            const int wanted = CountColor(shot, origin, kLinkLabel, colour);
            int others = 0;
            for (std::uint32_t c : {kLinkRed, kLinkBlue, kLinkNavy})
                if (c != colour) others += CountColor(shot, origin, kLinkLabel, c);
            if (wanted > 0 && others == 0) return {};
            return "label pixels in " + HexColor(colour) + ": " + std::to_string(wanted) +
                   ", in the other link colours: " + std::to_string(others);
        };
    };
    const std::string record = Desktop().OpenerRecord();
    const core::Size client = Desktop().ClientRect().GetSize();
    struct Away {
        const char* what;
        core::Point at;
    };
    // The pointer leaves the label for the window's own surface, for a native control, and out
    // of the window altogether.
    const Away aways[] = {
        {"the top band", Reachable({kLinkLabel.right + 40, 20})},
        {"the edit box", Reachable(kEditCentre)},
        {"outside the window", Reachable({client.width + 30, 20})},
    };
    // Two places on the label, taken in turn: a desktop may drop a motion to where it last saw
    // the pointer.
    const core::Point over[] = {Reachable({kLinkLabel.left + 12, kLinkLabel.top + 6}),
                                Reachable({kLinkLabel.left + 40, kLinkLabel.top + 7})};
    int turn = 0;
    auto nextOver = [&] { return over[turn++ % 2]; };

    EXPECT_EQ(WaitForScreen(shows(kLinkBlue)), "") << "at start";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        Desktop().MoveTo(ToScreen(nextOver()));
        EXPECT_EQ(WaitForScreen(shows(kLinkRed)), "") << "hovered";
        Desktop().MoveTo(ToScreen(away.at));
        EXPECT_EQ(WaitForScreen(shows(kLinkBlue)), "") << "left";
    }
    EXPECT_TRUE(OpenerCalls(record).empty()) << "hovering opens nothing";

    Click(nextOver());
    EXPECT_EQ(WaitForOpenerCalls(record, 1, kPatience), std::vector<std::string>{std::string("1:") + PIXELMOTH_LINK})
        << "the opener gets the link as its one argument";
    EXPECT_EQ(WaitForScreen(shows(kLinkRed)), "") << "still hovered after the click";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        Desktop().MoveTo(ToScreen(away.at));
        EXPECT_EQ(WaitForScreen(shows(kLinkNavy)), "") << "left after the click";
        Desktop().MoveTo(ToScreen(nextOver()));
        EXPECT_EQ(WaitForScreen(shows(kLinkRed)), "") << "hovered after the click";
    }

    // Well apart from the first click; of a double click only the first press and release count.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    DoubleClick(nextOver());
    WaitForOpenerCalls(record, 2, kPatience);
    // A second call would come from the second press, at once; none may follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(OpenerCalls(record).size(), 2u) << "a double click opens the link once";
    Desktop().Settle();
#endif
}

}  // namespace
}  // namespace e2e
