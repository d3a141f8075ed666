// The drag, the link label and the keyboard focus of the Linux end-to-end cases, driven the way a
// hand drives a mouse under Wine. Wine merges pointer motions that queue up and drops a motion to
// the place where it last saw the pointer, so a drag here waits until the window has followed
// each move, and the pointer comes back to the label at a different place each time. Windows
// has no primary selection, so only the clipboard is read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "PickerTest.h"

namespace e2e {
namespace {


struct ScreenCase {
    const char* name;
    core::Size size;
};

class WineUser : public PickerTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override { StartPicker(GetParam().size, true, 4); }
};

TEST_P(WineUser, DragKeepsSamplingWhereverThePointerGoesUntilRelease) {
    const core::Point start = DragStart();
    const core::Point via = DragVia();
    DesktopUser& user = session_->User();
    for (const DragEnd& c : DragEnds()) {
        SCOPED_TRACE(c.what);
        user.MoveTo(session_->ToScreen(start));
        user.Press();
        ASSERT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(start)), "") << "after the press";
        user.MoveTo(session_->ToScreen(via));
        ASSERT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(via)), "") << "after the move";
        user.MoveTo(session_->ToScreen(c.to));
        user.Release();
        EXPECT_EQ(session_->Readout(), c.readout);
    }
    // The release over the button was no click, and the view did not move while the pointer was
    // over it.
    EXPECT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(via)), "");
}

TEST_P(WineUser, KeyboardFocusStartsInTheEditBox) {
    const core::Point pick{PW() / 5, 40 + PH() / 5};
    session_->Pick(pick);
    EXPECT_EQ(CopyWithKeys(), SnapshotColor(pick));
}

#ifdef PIXELMOTH_LINK
std::vector<std::string> OpenerCalls(const std::string& record) {
    std::ifstream in(record);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

TEST_P(WineUser, LinkLabelTakesItsColoursAndOpensItsLink) {
    const core::Rect label = core::Rect::FromLTRB(224, 16, 224 + 137, 16 + 13);
    // Two places on the label, taken in turn.
    const core::Point over[] = {{label.left + 12, label.top + 6}, {label.left + 40, label.top + 7}};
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
    const std::string record = session_->OpenerRecord();
    auto waitForCalls = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + PixelmothSession::kPatience;
        while (OpenerCalls(record).size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const core::Size client = session_->Window().client.GetSize();
    struct Away {
        const char* what;
        core::Point at;
    };
    const Away aways[] = {
        {"the top band", {label.right + 40, 20}},
        {"the edit box", kEditCentre},
        {"outside the window", {client.width + 30, 20}},
    };
    DesktopUser& user = session_->User();
    int turn = 0;
    auto nextOver = [&] { return session_->ToScreen(over[turn++ % 2]); };

    EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "at start";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        user.MoveTo(nextOver());
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered";
        user.MoveTo(session_->ToScreen(away.at));
        EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "left";
    }
    EXPECT_TRUE(OpenerCalls(record).empty()) << "hovering opens nothing";

    const core::Point clicked = nextOver();
    user.Click(clicked);
    waitForCalls(1);
    EXPECT_EQ(OpenerCalls(record), std::vector<std::string>{std::string("1:") + PIXELMOTH_LINK})
        << "the opener gets the link as its one argument";
    EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "still hovered after the click";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        user.MoveTo(session_->ToScreen(away.at));
        EXPECT_EQ(session_->WaitForScreen(shows(kNavy)), "") << "left after the click";
        user.MoveTo(nextOver());
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered after the click";
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // well apart from the first click
    user.DoubleClick(nextOver());
    waitForCalls(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(OpenerCalls(record).size(), 2u) << "a double click opens the link once";
}
#endif

INSTANTIATE_TEST_SUITE_P(WineOpenbox, WineUser,
                         ::testing::Values(ScreenCase{"1024x768", {1024, 768}}, ScreenCase{"1000x700", {1000, 700}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
