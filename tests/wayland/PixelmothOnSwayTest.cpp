// The real program on a private headless sway, driven from outside as a user drives it: the
// pointer through a virtual pointer, keys through wtype, the readout through the clipboard, the
// window through screenshots, at output scale 1 and 2. Every position is in device pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "ExpectedWindow.h"
#include "WaylandSession.h"

namespace e2e {
namespace {

constexpr core::Point kButtonCentre{8 + 37, 8 + 12};
constexpr core::Point kEditCentre{88 + 60, 8 + 10};
constexpr const char* kFailedRead = "#FFFFFF";
constexpr const char* kBackground = "#F0F0F0";

struct OutputCase {
    const char* name;
    core::Size mode;
    int scale;
};

// What ctest lists after each case's name.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PixelmothOnSway : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        session_ = std::make_unique<WaylandSession>(SwayDesktop::Options{.mode = GetParam().mode, .scale = GetParam().scale});
        screen_ = PatternPicture(GetParam().mode.width, GetParam().mode.height, 1);
        session_->Desktop().SetPicture(screen_, Resting());
        screen_ = AsShown(screen_);
        expected_ = std::make_unique<ExpectedWindow>(screen_);
        session_->Start();
        // Nothing is picked yet: the magnifier shows the screen's top-left corner.
        ASSERT_EQ(session_->WaitForPictureArea(*expected_, {0, 0}), "");
    }

    void TearDown() override {
        if (session_) {
            EXPECT_EQ(session_->Close(), 0) << "closing the window must end the program cleanly";
        }
    }

    // Where the parked pointer may show on the screen, around the output's bottom-right corner.
    core::Rect Resting() const {
        const core::Point at = session_->RestingPlace();
        const std::int32_t reach = 16 * GetParam().scale;
        return core::Rect::FromLTRB(at.x - reach, at.y - reach, at.x + 1, at.y + 1);
    }
    // The compositor draws the pointer into every picture of the screen, the program's capture
    // included: the screen is the picture with the parked pointer on it, as a screenshot shows.
    Picture AsShown(Picture picture) const {
        const Picture shot = session_->Desktop().Screenshot();
        const core::Rect resting = Resting();
        for (std::int32_t y = resting.top; y < resting.bottom; ++y)
            for (std::int32_t x = resting.left; x < resting.right; ++x) picture.Set(x, y, shot.At(x, y));
        return picture;
    }
    std::int32_t PW() const { return expected_->PreviewWidth(); }
    std::int32_t PH() const { return expected_->PreviewHeight(); }
    static core::Point ZoomOriginFor(core::Point client) { return {3 * client.x - 60, 3 * (client.y - 40) - 60}; }
    std::string SnapshotColor(core::Point client) const {
        return HexColor(expected_->SnapshotPixel({3 * client.x, 3 * (client.y - 40)}));
    }

    std::unique_ptr<WaylandSession> session_;
    Picture screen_;
    std::unique_ptr<ExpectedWindow> expected_;
};

TEST_P(PixelmothOnSway, RunsAsAWaylandProgramSizedInDevicePixels) {
    const auto window = session_->Window();
    EXPECT_EQ(window.appId, "pixelmoth") << "a Wayland window, not one through XWayland";
    const core::Size screen = GetParam().mode;
    // Sway draws no frame here, so the outer size the program sets is the client size.
    EXPECT_EQ(window.client.GetSize(), core::Size(screen.width / 3 + 10 + screen.height / 3, screen.height / 3 + 80));
}

TEST_P(PixelmothOnSway, PickShowsTheExactScreenPixelAndMovesTheMagnifier) {
    struct Case {
        std::string what;
        core::Point at;
        std::string readout;
        bool movesMagnifier;
    };
    std::vector<Case> cases = {
        {"preview's top-left pixel", {0, 40}, SnapshotColor({0, 40}), true},
        {"preview's top-right pixel", {PW() - 1, 40}, SnapshotColor({PW() - 1, 40}), true},
        {"preview's bottom-left pixel", {0, PH() + 39}, SnapshotColor({0, PH() + 39}), true},
        {"preview's bottom-right pixel", {PW() - 1, PH() + 39}, SnapshotColor({PW() - 1, PH() + 39}), true},
        {"the frame's left side", {PW(), 100}, "#000000", true},
        {"the row above the preview", {10, 39}, kBackground, false},
    };
    std::mt19937 random(11);
    for (int i = 0; i < 5; ++i) {
        const core::Point at{static_cast<std::int32_t>(random() % PW()), 40 + static_cast<std::int32_t>(random() % PH())};
        cases.push_back({"random point " + std::to_string(i), at, SnapshotColor(at), true});
    }
    core::Point zoom{0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_->Pick(c.at);
        EXPECT_EQ(session_->Readout(), c.readout);
        if (c.movesMagnifier) zoom = ZoomOriginFor(c.at);
        EXPECT_EQ(session_->WaitForPictureArea(*expected_, zoom), "");
    }
}

TEST_P(PixelmothOnSway, DragKeepsSamplingWhereverThePointerGoesUntilRelease) {
    const core::Point start{PW() / 3, 40 + PH() / 3};
    const core::Point via{start.x + 5, start.y + 5};
    const core::Size client = session_->Window().client.GetSize();
    const core::Point overView{PW() + 30, 100};
    const Picture afterVia = expected_->PictureArea(ZoomOriginFor(via));
    struct End {
        const char* what;
        core::Point to;
        std::string readout;
    };
    const End ends[] = {
        {"back over the preview", {PW() - 7, 40 + PH() - 9}, SnapshotColor({PW() - 7, 40 + PH() - 9})},
        {"over the edit box", kEditCentre, kFailedRead},
        {"over the button", kButtonCentre, kFailedRead},
        {"left of the window in the preview's rows", {-5, 100}, kFailedRead},
        {"right of the window", {client.width + 20, 100}, kFailedRead},
        {"below the window", {50, client.height + 20}, kFailedRead},
        {"over the magnified view", overView, HexColor(afterVia.At(overView.x, overView.y))},
    };
    for (const End& c : ends) {
        SCOPED_TRACE(c.what);
        session_->Drag(start, {via}, c.to);
        EXPECT_EQ(session_->Readout(), c.readout);
    }
    // A release over the button after a drag begun on the window is no click: no refresh ran.
    EXPECT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(via)), "");
}

TEST_P(PixelmothOnSway, ReleasingAnotherButtonEndsTheDrag) {
    const core::Point start{PW() / 4, 40 + PH() / 4};
    const core::Point later{PW() / 2, 40 + PH() / 2};
    session_->MoveTo(start);
    session_->Press(1);
    session_->Press(3);
    session_->Release(3);
    session_->MoveTo(later);
    session_->Release(1);
    session_->ParkPointer();
    EXPECT_EQ(session_->Readout(), SnapshotColor(start));
    EXPECT_EQ(session_->WaitForPictureArea(*expected_, ZoomOriginFor(start)), "");
}

TEST_P(PixelmothOnSway, RefreshShowsTheNewScreenWithoutTheWindow) {
    const core::Point pick{PW() / 2, 40 + PH() / 2};
    session_->Pick(pick);
    const std::string readout = session_->Readout();
    ASSERT_EQ(readout, SnapshotColor(pick));

    const Picture next = PatternPicture(GetParam().mode.width, GetParam().mode.height, 2);
    session_->Desktop().SetPicture(next, session_->Window().client.United(Resting()));
    const core::Point button = session_->ToScreen(kButtonCentre);
    session_->Click(kButtonCentre);
    // Well after the refresh, so that the pointer is on the button while the capture is taken and
    // out of the screenshots that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    session_->ParkPointer();

    // The new snapshot holds no trace of the window, which was hidden while it was taken; the
    // magnifier shows the new screen at the old place, and the box keeps the last readout. The
    // pointer stays on the button through the refresh and the compositor draws it into the
    // capture: the preview pixels whose blocks it may touch are left out, every other pixel of
    // the picture area must be exact.
    const std::int32_t s = GetParam().scale;
    const core::Rect pointer = core::Rect::FromLTRB(button.x - 4 * s, button.y - 4 * s, button.x + 32 * s, button.y + 32 * s);
    const core::Rect skipped = core::Rect::FromLTRB(pointer.left / 3 - 1, 40 + pointer.top / 3 - 1, pointer.right / 3 + 1,
                                                    40 + pointer.bottom / 3 + 1);
    const ExpectedWindow refreshed(next);
    const Picture area = refreshed.PictureArea(ZoomOriginFor(pick));
    const std::string complaint = session_->WaitForScreen([&](const Picture& shot, core::Point origin) {
        Picture shown = area;
        for (std::int32_t y = skipped.top; y < skipped.bottom; ++y)
            for (std::int32_t x = skipped.left; x < skipped.right; ++x)
                if (x >= 0 && y >= 0 && x < shown.width && y < shown.height) shown.Set(x, y, shot.At(origin.x + x, origin.y + y));
        return CompareArea(shot, origin, shown, refreshed.Area());
    });
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(session_->Readout(), readout);
}

TEST_P(PixelmothOnSway, LinkLabelTakesItsColoursAndOpensItsLink) {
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
        const auto deadline = std::chrono::steady_clock::now() + WaylandSession::kPatience;
        while (openerCalls().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const auto client = session_->Window().client.GetSize();
    struct Away {
        const char* what;
        core::Point at;
    };
    const Away aways[] = {
        {"the top band", {label.right + 40, 20}},
        {"the edit box", kEditCentre},
        {"outside the window", {client.width + 30, 20}},
    };

    EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "at start";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        session_->MoveTo(over);
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered";
        session_->MoveTo(away.at);
        EXPECT_EQ(session_->WaitForScreen(shows(kBlue)), "") << "left";
    }
    EXPECT_TRUE(openerCalls().empty()) << "hovering opens nothing";

    session_->Click(over);
    waitForCalls(1);
    EXPECT_EQ(openerCalls(), std::vector<std::string>{std::string("1:") + PIXELMOTH_LINK})
        << "the opener gets the link as its one argument";
    EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "still hovered after the click";
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        session_->MoveTo(away.at);
        EXPECT_EQ(session_->WaitForScreen(shows(kNavy)), "") << "left after the click";
        session_->MoveTo(over);
        EXPECT_EQ(session_->WaitForScreen(shows(kRed)), "") << "hovered after the click";
    }

    // Well apart from the first click; of a double click only the first press and release count.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    session_->DoubleClick(over);
    waitForCalls(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(openerCalls().size(), 2u) << "a double click opens the link once";
    session_->ParkPointer();
#endif
}

TEST_P(PixelmothOnSway, KeyboardFocusStartsInTheEditBox) {
    const core::Point pick{PW() / 5, 40 + PH() / 5};
    session_->Pick(pick);
    EXPECT_EQ(session_->CopyWithKeys(), SnapshotColor(pick));
}

// Scale 1 and 2 at sizes whose last column the preview never reads (width mod 3 = 1 or 2), so
// the parked pointer stays out of it.
INSTANTIATE_TEST_SUITE_P(Outputs, PixelmothOnSway,
                         ::testing::Values(OutputCase{"Scale1At1024x768", {1024, 768}, 1},
                                           OutputCase{"Scale2At2048x1536", {2048, 1536}, 2}),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// With a second output at the layout's origin, announced after the first, the picker sizes
// itself from that one and captures it alone, whichever output the compositor shows it on.
TEST(PixelmothWithTwoOutputs, WorksOnTheOutputAtTheLayoutOrigin) {
    SwayDesktop::Options options{.mode = {1024, 768}};
    options.secondOutput = {800, 600};
    WaylandSession session(options);
    const Picture primary = PatternPicture(800, 600, 7);
    session.Desktop().SetPicture(primary);
    const ExpectedWindow expected(primary);
    session.Start();
    EXPECT_EQ(session.Window().client.GetSize(), core::Size(800 / 3 + 10 + 600 / 3, 600 / 3 + 80));
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    const core::Point pick{expected.PreviewWidth() - 2, 40 + expected.PreviewHeight() / 2};
    session.Pick(pick);
    EXPECT_EQ(session.Readout(), HexColor(expected.SnapshotPixel({3 * pick.x, 3 * (pick.y - 40)})));
    EXPECT_EQ(session.Close(), 0);
}

// A turned output hands the screen copy its buffer as the panel shows it physically: the picker
// must still see, and pick from, the picture as the user sees it. Mode 1024 x 766 turned a
// quarter is a 766 x 1024 screen, whose last column the preview never reads (766 mod 3 = 1), so
// the parked pointer stays out of it.
TEST(PixelmothOnATurnedOutput, PreviewAndPicksFollowThePictureAsTheUserSeesIt) {
    SwayDesktop::Options options{.mode = {1024, 766}};
    options.transform = "90";
    WaylandSession session(options);
    const core::Size screen = session.Desktop().ScreenSize();
    ASSERT_EQ(screen, core::Size(766, 1024));
    const core::Point resting = session.RestingPlace();
    const core::Rect covered = core::Rect::FromLTRB(resting.x - 16, resting.y - 16, resting.x + 1, resting.y + 1);
    Picture picture = PatternPicture(screen.width, screen.height, 5);
    session.Desktop().SetPicture(picture, covered);
    const Picture shot = session.Desktop().Screenshot();
    for (std::int32_t y = covered.top; y < covered.bottom; ++y)
        for (std::int32_t x = covered.left; x < covered.right; ++x) picture.Set(x, y, shot.At(x, y));
    const ExpectedWindow expected(picture);
    session.Start();
    EXPECT_EQ(session.Window().client.GetSize(), core::Size(766 / 3 + 10 + 1024 / 3, 1024 / 3 + 80));
    EXPECT_EQ(session.WaitForPictureArea(expected, {0, 0}), "");
    const std::int32_t pw = expected.PreviewWidth();
    const std::int32_t ph = expected.PreviewHeight();
    for (const core::Point at : {core::Point{0, 40}, core::Point{pw - 1, 40}, core::Point{0, 40 + ph - 1},
                                 core::Point{pw - 1, 40 + ph - 1}, core::Point{pw / 3, 40 + ph / 2}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        session.Pick(at);
        EXPECT_EQ(session.Readout(), HexColor(expected.SnapshotPixel({3 * at.x, 3 * (at.y - 40)})));
    }
    EXPECT_EQ(session.Close(), 0);
}

}  // namespace
}  // namespace e2e
