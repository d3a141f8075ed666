// The real program on a private headless KWin, driven from outside as a user drives it: the
// pointer and keys through KWin's fake input, the window through KWin's own screenshots. KWin
// grants the program its screenshot interface by the desktop entry the program installs; without
// that entry the program falls back to KDE's portal. Every position is in device pixels; KWin
// takes pointer positions in logical pixels and rounds them, so at scale 2 the pointer goes to
// even places only.

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "ExpectedWindow.h"
#include "KWinDesktop.h"
#include "KWinPickerDesktop.h"
#include "PickerCases.h"

namespace e2e {

// The cases every desktop shares.
INSTANTIATE_TEST_SUITE_P(KWin, Picker, ::testing::ValuesIn(KWinDesktops()), DesktopCaseName);

namespace {

constexpr auto kPatience = std::chrono::seconds(10);
constexpr core::Point kButtonCentre{8 + 36, 8 + 12};

struct KWinCase {
    const char* name;
    int scale;
    bool xwayland;
    bool picturesFolder;
};

void PrintTo(const KWinCase& c, std::ostream* os) { *os << c.name; }

// What an X11 program sees of a scaled output: each X pixel is the device pixel at its top-left
// corner, as the compositor shows X11 windows scaled up.
Picture Shrunk(const Picture& picture, int factor) {
    Picture shrunk(picture.width / factor, picture.height / factor);
    for (std::int32_t y = 0; y < shrunk.height; ++y)
        for (std::int32_t x = 0; x < shrunk.width; ++x) shrunk.Set(x, y, picture.At(x * factor, y * factor));
    return shrunk;
}

class PixelmothOnKWin : public ::testing::TestWithParam<KWinCase> {
protected:
    void SetUp() override {
        const KWinCase& c = GetParam();
        desktop_ = std::make_unique<KWinDesktop>(KWinDesktop::Options{
            .mode = {kScreen.width * c.scale, kScreen.height * c.scale}, .scale = c.scale, .xwayland = c.xwayland,
            .picturesFolder = c.picturesFolder});
        // The pointer away from the window; KWin leaves it out of every picture here anyway.
        desktop_->Input().MoveTo({desktop_->ScreenSize().width - 2 * c.scale, desktop_->ScreenSize().height - 2 * c.scale});
        SetScreen(1);
        Environment environment = desktop_->ClientEnvironment();
        if (c.xwayland) {
            environment["QT_QPA_PLATFORM"] = "xcb";
            environment["WAYLAND_DISPLAY"] = "";
        } else {
            environment["DISPLAY"] = "";
        }
        program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, environment);
        clientOrigin_ = FindClientOrigin();
    }

    // Where the window's client area is, in the program's own pixels. KWin places a Wayland
    // window at the layout's corner and draws no frame here; an X11 program places its window
    // itself, where the X server tells.
    core::Point FindClientOrigin() {
        if (!GetParam().xwayland) return {0, 0};
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const CommandResult found = RunCommand(
                {"sh", "-c", "xdotool search --onlyvisible --name '^Pixelmoth$' getwindowgeometry --shell | head -n 3"},
                desktop_->ClientEnvironment());
            const auto id = found.output.find("WINDOW="), x = found.output.find("X="), y = found.output.find("Y=");
            if (found.exitCode == 0 && id != std::string::npos && x != std::string::npos && y != std::string::npos) {
                windowId_ = found.output.substr(id + 7, found.output.find('\n', id) - id - 7);
                return {std::stoi(found.output.substr(x + 2)), std::stoi(found.output.substr(y + 2))};
            }
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the X11 window did not appear");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void TearDown() override {
        if (program_) program_->Stop();
    }

    // A new picture on the screen, outside the window once it is there.
    void SetScreen(std::uint32_t seed) {
        const core::Size device = desktop_->ScreenSize();
        const Picture picture = PatternPicture(device.width, device.height, seed);
        desktop_->SetPicture(picture, started_ ? WindowOnScreen() : core::Rect{});
        // Through XWayland the program sees the X screen, whose pixels the output shows scaled.
        expected_ = std::make_unique<ExpectedWindow>(GetParam().xwayland ? Shrunk(picture, GetParam().scale) : picture);
    }

    // The window's rectangle on the screen in device pixels.
    core::Rect WindowOnScreen() const {
        const int factor = GetParam().xwayland ? GetParam().scale : 1;
        const core::Size client{(kScreen.width * GetParam().scale / factor) / 3 + 10 + (kScreen.height * GetParam().scale / factor) / 3,
                                (kScreen.height * GetParam().scale / factor) / 3 + 80};
        return core::Rect::FromPointSize({clientOrigin_.x * factor, clientOrigin_.y * factor},
                                         {client.width * factor, client.height * factor});
    }

    // The window's client area as the program drew it. Through XWayland that is the X window's
    // own picture: on a scaled output KWin shows X11 windows enlarged and smoothed.
    Picture ClientPixels() const {
        if (!GetParam().xwayland) {
            const core::Rect window = WindowOnScreen();
            return desktop_->Screenshot().Crop(window);
        }
        // Nothing while the window is away (during "actualize").
        const CommandResult shot = RunCommand({"sh", "-c", "import -window " + windowId_ + " ppm:- 2>/dev/null"},
                                             desktop_->ClientEnvironment());
        return shot.exitCode == 0 ? Picture::FromPpm(shot.output) : Picture{};
    }

    std::string WaitForPictureArea(core::Point zoomOrigin) {
        const Picture area = expected_->PictureArea(zoomOrigin);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::string complaint = CompareArea(ClientPixels(), {0, 0}, area, expected_->Area());
            if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // A press and release at `client` (the program's own pixels), where the pointer then stays.
    void Click(core::Point client) {
        const int factor = GetParam().xwayland ? GetParam().scale : 1;
        desktop_->Input().MoveTo({(clientOrigin_.x + client.x) * factor, (clientOrigin_.y + client.y) * factor});
        desktop_->Input().Press(1);
        desktop_->Input().Release(1);
    }

    static core::Point ZoomOriginFor(core::Point client) { return {3 * client.x - 60, 3 * (client.y - 40) - 60}; }

    static constexpr core::Size kScreen{1024, 768};
    std::unique_ptr<KWinDesktop> desktop_;
    std::unique_ptr<Process> program_;
    std::unique_ptr<ExpectedWindow> expected_;
    core::Point clientOrigin_;
    std::string windowId_;
    bool started_ = false;
};

TEST_P(PixelmothOnKWin, SnapshotPicksAndActualizeAreExactAndLeaveThePointerOut) {
    ASSERT_EQ(WaitForPictureArea({0, 0}), "") << "the snapshot at start-up";
    started_ = true;

    // Picks at even places: at scale 2 KWin puts the pointer on whole logical pixels only.
    for (const core::Point pick : {core::Point{0, 40}, core::Point{expected_->PreviewWidth() - 2, 40 + expected_->PreviewHeight() - 2},
                                   core::Point{124, 150}}) {
        SCOPED_TRACE(::testing::Message() << "pick at (" << pick.x << ", " << pick.y << ")");
        Click(pick);
        EXPECT_EQ(WaitForPictureArea(ZoomOriginFor(pick)), "");
    }

    // A new picture, then "actualize" with the pointer left on the button, as a user's stays:
    // the new snapshot shows the new picture where the window was, and no pointer.
    SetScreen(2);
    Click(kButtonCentre);
    EXPECT_EQ(WaitForPictureArea(ZoomOriginFor({124, 150})), "") << "the snapshot after actualize";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PixelmothOnKWin,
    ::testing::Values(KWinCase{"Scale1", 1, false, true}, KWinCase{"Scale2", 2, false, true},
                      // KDE's portal needs the folder; KWin's own interface does not.
                      KWinCase{"Scale1WithoutPicturesFolder", 1, false, false},
                      KWinCase{"XWaylandScale1", 1, true, true}, KWinCase{"XWaylandScale2", 2, true, true}),
    [](const ::testing::TestParamInfo<KWinCase>& info) { return std::string(info.param.name); });

// Without the desktop entry (a program started from its build folder, say) KWin refuses its
// screenshot interface and the program asks KDE's portal, which saves its picture in the Pictures
// folder and includes the pointer. (With the folder there, that portal answered this fixture's
// first request "cancelled" too, though by hand in the same setting it gave the picture; its
// successful path is not checked here.)
class PixelmothOnKWinWithoutItsEntry : public ::testing::Test {
protected:
    static constexpr core::Size kScreen{1024, 768};
    static constexpr core::Rect kPreview = core::Rect::FromLTRB(0, 40, 1024 / 3, 40 + 768 / 3);
    // Where the parked pointer lies on the portal's pictures.
    static constexpr core::Rect kResting = core::Rect::FromLTRB(1024 - 40, 768 - 40, 1024, 768);

    void Start(bool picturesFolder) {
        desktop_ = std::make_unique<KWinDesktop>(
            KWinDesktop::Options{.mode = kScreen, .scale = 1, .picturesFolder = picturesFolder, .programEntry = false});
        desktop_->Input().MoveTo({kResting.left + 20, kResting.top + 20});
        picture_ = PatternPicture(kScreen.width, kScreen.height, 5);
        desktop_->SetPicture(picture_);
        Environment environment = desktop_->ClientEnvironment();
        environment["DISPLAY"] = "";
        program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, environment);
    }

    void TearDown() override {
        if (program_) program_->Stop();
    }

    std::string WaitForScreen(const std::function<std::string(const Picture&)>& check) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::string complaint = check(desktop_->Screenshot());
            if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::unique_ptr<KWinDesktop> desktop_;
    std::unique_ptr<Process> program_;
    Picture picture_;
};

TEST_F(PixelmothOnKWinWithoutItsEntry, SaysTheDesktopCancelledAndShowsItsWindowAfterOk) {
    Start(false);
    // KDE's portal cancels without asking anyone; the program's box comes before its window,
    // where KWin places windows, over the picture's corner.
    EXPECT_EQ(WaitForScreen([&](const Picture& shot) {
                  return shot.At(0, 0) != picture_.At(0, 0) ? std::string() : std::string("no message box");
              }),
              "");
    desktop_->Input().Keys({KEY_ENTER});
    // Then the main window, its images as they were made: white.
    EXPECT_EQ(WaitForScreen([&](const Picture& shot) {
                  const int white = CountColor(shot, {0, 0}, kPreview, 0xFFFFFF);
                  const int all = kPreview.Width() * kPreview.Height();
                  return white == all ? std::string() : std::to_string(all - white) + " preview pixels are not white";
              }),
              "");
    EXPECT_FALSE(program_->WaitFor(std::chrono::milliseconds(0)).has_value()) << "the program runs on";
}

}  // namespace
}  // namespace e2e
