// The real program on a private headless KWin, driven from outside as a user drives it: the
// pointer and keys through KWin's fake input, the window through KWin's own screenshots. KWin
// grants the program its screenshot interface by the desktop entry the program installs; without
// that entry the program falls back to KDE's portal. Every position is in device pixels; KWin
// takes pointer positions in logical pixels and rounds them, so at scale 2 the pointer goes to
// even places only.

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "ExpectedWindow.h"
#include "KWinDesktop.h"
#include "KWinPickerDesktop.h"
#include "PickerCases.h"
#include "PickerControls.h"
#include "XWaylandWindow.h"
#include "ui/WindowLayout.h"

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

// A picture whose every pixel names its place (red the column, green the row, each modulo 256,
// blue the rest of both), so that one read from the wrong place or with two channels swapped
// does not match; each row changes by even steps, so its PNG takes a few kilobytes at 2048 x 1536.
Picture PlacePicture(std::int32_t width, std::int32_t height) {
    Picture picture(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            picture.Set(x, y, static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x >> 8) * 32 + (y >> 8) * 4)));
    return picture;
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
        if (c.xwayland) xWindow_.emplace(desktop_->ClientEnvironment());
        clientOrigin_ = FindClientOrigin();
    }

    // Where the window's client area is, in the program's own pixels. KWin places a Wayland
    // window at the layout's corner and draws no frame here; an X11 program places its window
    // itself, where the X server tells, and may move it again while it settles.
    core::Point FindClientOrigin() {
        if (!GetParam().xwayland) return {0, 0};
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const core::Rect client = xWindow_->ClientRect();
            if (!client.IsEmpty()) return client.TopLeft();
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
        return xWindow_->Pixels().value_or(Picture{});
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
    // Through XWayland the click goes where the window is now, and each step waits until the X
    // server has it, as the X11 program gets it only then.
    void Click(core::Point client) {
        if (!GetParam().xwayland) {
            desktop_->Input().MoveTo({clientOrigin_.x + client.x, clientOrigin_.y + client.y});
            desktop_->Input().Press(1);
            desktop_->Input().Release(1);
            return;
        }
        const core::Rect window = xWindow_->ClientRect();
        if (!window.IsEmpty()) clientOrigin_ = window.TopLeft();
        const core::Point screen{clientOrigin_.x + client.x, clientOrigin_.y + client.y};
        const int factor = GetParam().scale;
        desktop_->Input().MoveTo({screen.x * factor, screen.y * factor});
        xWindow_->WaitForPointer(screen);
        desktop_->Input().Press(1);
        xWindow_->TookPress(1, screen);
        desktop_->Input().Release(1);
        xWindow_->TookRelease(1);
    }

    static core::Point ZoomOriginFor(core::Point client) { return {3 * client.x - 60, 3 * (client.y - 40) - 60}; }

    static constexpr core::Size kScreen{1024, 768};
    std::unique_ptr<KWinDesktop> desktop_;
    std::unique_ptr<Process> program_;
    std::unique_ptr<ExpectedWindow> expected_;
    core::Point clientOrigin_;
    std::optional<XWaylandWindow> xWindow_;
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
// screenshot interface and the program asks KDE's portal, which asks nobody, saves its picture in
// the Pictures folder and draws the pointer into it. That portal takes its picture from KWin
// through a pipe it made non-blocking, and KWin drops whatever the pipe cannot hold while the
// portal falls behind reading: a picture whose PNG outgrows the pipe's 64 KiB comes through only
// when the portal keeps up, which the machine's load decides, and otherwise the portal cancels.
// So the screen shows a picture whose PNG takes a few kilobytes, and what the program shows of the
// pointer's place is left out of the comparisons.
class PixelmothOnKWinWithoutItsEntry : public ::testing::Test {
protected:
    static constexpr core::Size kScreen{1024, 768};

    void Start(int scale, bool picturesFolder) {
        scale_ = scale;
        const core::Size device{kScreen.width * scale, kScreen.height * scale};
        desktop_ = std::make_unique<KWinDesktop>(KWinDesktop::Options{
            .mode = device, .scale = scale, .picturesFolder = picturesFolder, .programEntry = false});
        desktop_->Input().MoveTo(RestingPlace());
        picture_ = PlacePicture(device.width, device.height);
        desktop_->SetPicture(picture_);
        expected_ = std::make_unique<ExpectedWindow>(picture_);
        Environment environment = desktop_->ClientEnvironment();
        environment["DISPLAY"] = "";
        program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, environment);
    }

    void TearDown() override {
        if (program_) program_->Stop();
    }

    // Near the screen's bottom-right corner, where the preview reads little and no pick looks.
    core::Point RestingPlace() const {
        return {(kScreen.width - 20) * scale_, (kScreen.height - 20) * scale_};
    }
    // Where the pointer at `hotspot` shows on the portal's pictures, with room to spare.
    core::Rect PointerArea(core::Point hotspot) const {
        return core::Rect::FromLTRB(hotspot.x - 8 * scale_, hotspot.y - 8 * scale_, hotspot.x + 32 * scale_,
                                    hotspot.y + 32 * scale_);
    }

    // A press and release at `client` (device pixels; KWin places the window at the screen's
    // top-left corner, without a frame), where the pointer then stays.
    void Click(core::Point client) {
        desktop_->Input().MoveTo(client);
        desktop_->Input().Press(1);
        desktop_->Input().Release(1);
    }

    std::string WaitForScreen(const std::function<std::string(const Picture&)>& check) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::string complaint = check(desktop_->Screenshot());
            if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Waits until the picture area shows the snapshot of the picture, with the magnifier at
    // `zoomOrigin`, apart from the preview's pixels whose blocks reach into `pointer` (screen
    // pixels), where the snapshot holds the pointer.
    std::string WaitForPictureArea(core::Point zoomOrigin, core::Rect pointer) {
        if (!core::Rect::FromLTRB(zoomOrigin.x, zoomOrigin.y, zoomOrigin.x + 119, zoomOrigin.y + 119)
                 .Intersected(pointer)
                 .IsEmpty())
            return "the test picks where the magnifier would show the pointer";
        const core::Rect preview = window_layout::PreviewRect({expected_->PreviewWidth(), expected_->PreviewHeight()});
        const core::Rect hole = core::Rect::FromLTRB(pointer.left / 3, preview.top + pointer.top / 3, (pointer.right + 2) / 3,
                                                     preview.top + (pointer.bottom + 2) / 3)
                                    .Intersected(preview);
        return WaitForScreen([&](const Picture& shot) {
            Picture expected = expected_->PictureArea(zoomOrigin);
            for (std::int32_t y = hole.top; y < hole.bottom; ++y)
                for (std::int32_t x = hole.left; x < hole.right; ++x) expected.Set(x, y, shot.At(x, y));
            return CompareArea(shot, {0, 0}, expected, expected_->Area());
        });
    }

    // The readout as a user copies it: a click into the box, select all, copy.
    std::string CopyReadout() {
        Click(kEditCentre);
        return desktop_->CopyFocusedText(false);
    }
    std::string SnapshotColor(core::Point client) const {
        return HexColor(picture_.At(window_layout::PickedSnapshotPoint(client).x, window_layout::PickedSnapshotPoint(client).y));
    }

    int scale_ = 1;
    std::unique_ptr<KWinDesktop> desktop_;
    std::unique_ptr<Process> program_;
    Picture picture_;
    std::unique_ptr<ExpectedWindow> expected_;
};

class PixelmothThroughKDEsPortal : public PixelmothOnKWinWithoutItsEntry, public ::testing::WithParamInterface<int> {};

TEST_P(PixelmothThroughKDEsPortal, TheSnapshotIsTheScreenApartFromThePointerAndPicksAreExact) {
    Start(GetParam(), true);
    const core::Rect pointer = PointerArea(RestingPlace());
    ASSERT_EQ(WaitForPictureArea({0, 0}, pointer), "") << "the snapshot at start-up";
    // The preview's corner and two of its edges, and a place inside; at scale 2 on even device
    // pixels, where KWin puts the pointer.
    const std::int32_t width = expected_->PreviewWidth(), height = expected_->PreviewHeight();
    for (const core::Point pick : {core::Point{0, 40}, core::Point{(width - 2) & ~1, 40 + height / 2},
                                   core::Point{(width / 2) & ~1, 40 + ((height - 2) & ~1)}, core::Point{124, 150}}) {
        SCOPED_TRACE(::testing::Message() << "pick at (" << pick.x << ", " << pick.y << ")");
        Click(pick);
        EXPECT_EQ(WaitForPictureArea(ZoomOriginFor(pick), pointer), "");
        EXPECT_EQ(CopyReadout(), SnapshotColor(pick));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, PixelmothThroughKDEsPortal, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

TEST_F(PixelmothOnKWinWithoutItsEntry, WithoutAPicturesFolderSaysSoAndActualizeWorksOnceItIsThere) {
    Start(1, false);
    // KDE's portal cancels without asking anyone; the program's box comes before its window,
    // where KWin places windows, over the picture's corner.
    ASSERT_EQ(WaitForScreen([&](const Picture& shot) {
                  return shot.At(0, 0) != picture_.At(0, 0) ? std::string() : std::string("no message box");
              }),
              "");
    // Read as a user copies it: a click into the box, then its copy key.
    Click({200, 30});
    const std::string message = desktop_->CopyFocusedText(false);
    EXPECT_NE(message.find("\nPixelmoth\n"), std::string::npos) << message;
    EXPECT_NE(message.find("KDE's screenshot portal cancelled the screenshot without asking anyone, so Pixelmoth could "
                           "not read the screen."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("your Pictures folder (" + desktop_->Home() + "/Pictures)"), std::string::npos) << message;
    EXPECT_NE(message.find("Check that the folder exists, then press \"actualize\"."), std::string::npos) << message;
    desktop_->Input().Keys({KEY_ENTER});

    // Then the main window, its images as they were made: white, and a pick there reads white.
    const core::Rect preview = window_layout::PreviewRect({expected_->PreviewWidth(), expected_->PreviewHeight()});
    ASSERT_EQ(WaitForScreen([&](const Picture& shot) {
                  const int white = CountColor(shot, {0, 0}, preview, 0xFFFFFF);
                  const int all = preview.Width() * preview.Height();
                  return white == all ? std::string() : std::to_string(all - white) + " preview pixels are not white";
              }),
              "");
    const core::Point inside{124, 150};
    Click(inside);
    EXPECT_EQ(CopyReadout(), "#FFFFFF");

    // With the folder there, "actualize" brings the screen, the pointer on the button.
    std::filesystem::create_directories(desktop_->Home() + "/Pictures");
    Click(kButtonCentre);
    EXPECT_EQ(WaitForPictureArea(ZoomOriginFor(inside), PointerArea(kButtonCentre)), "") << "the snapshot after actualize";
    const core::Point edge{expected_->PreviewWidth() - 1, 40 + expected_->PreviewHeight() / 2};
    Click(edge);
    EXPECT_EQ(WaitForPictureArea(ZoomOriginFor(edge), PointerArea(kButtonCentre)), "");
    EXPECT_EQ(CopyReadout(), SnapshotColor(edge));
    EXPECT_FALSE(program_->WaitFor(std::chrono::milliseconds(0)).has_value()) << "the program runs on";
}

}  // namespace
}  // namespace e2e
