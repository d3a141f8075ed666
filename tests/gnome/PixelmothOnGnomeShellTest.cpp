// The real program on a private headless GNOME Shell, driven from outside through the shell's own
// interfaces and checked against the shell's own screenshots. The shell's background is one plain
// colour, so whatever of the program's window gets into a snapshot shows in the preview.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "GnomeShellSession.h"
#include "Process.h"
#include "ui/WindowLayout.h"

namespace e2e {
namespace {

// Generous for a loaded machine: at scale 2 each of the portal's screenshots is a 2048 x 1536
// picture written, read and flashed on the screen by the shell.
constexpr auto kPatience = std::chrono::seconds(45);

// Where the preview's top-left corner is on the screen: the first dark pixel, row by row, with a
// light band of one colour running along above it and a light edge of one colour running down
// beside it (the window's colours, which differ between an active and an inactive window). The
// shell's screen is dark: its plain background and its top bar.
std::optional<core::Point> FindPreview(const Picture& screen) {
    constexpr std::int32_t kRun = 60;
    auto light = [](std::uint32_t p) { return ((p >> 16) & 0xFF) >= 0xC0 && ((p >> 8) & 0xFF) >= 0xC0 && (p & 0xFF) >= 0xC0; };
    auto uniformLightRun = [&](std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
        const std::uint32_t first = screen.At(x, y);
        if (!light(first)) return false;
        for (std::int32_t i = 1; i < kRun; ++i)
            if (screen.At(x + i * dx, y + i * dy) != first) return false;
        return true;
    };
    for (std::int32_t y = 1; y + kRun < screen.height; ++y)
        for (std::int32_t x = 1; x + kRun < screen.width; ++x)
            if (!light(screen.At(x, y)) && light(screen.At(x - 1, y)) && light(screen.At(x, y - 1)) &&
                uniformLightRun(x, y - 1, 1, 0) && uniformLightRun(x - 1, y, 0, 1))
                return core::Point{x, y};
    return std::nullopt;
}

class PixelmothOnGnomeShell : public ::testing::Test {
protected:
    void Start(GnomeShellSession::Options options) {
        shell_ = std::make_unique<GnomeShellSession>(options);
        program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, shell_->ClientEnvironment(),
                                             Process::Output::Discard);
    }
    void TearDown() override {
        if (program_) program_->Stop();
        program_.reset();
        shell_.reset();
    }

    // The screen once the window shows its preview.
    std::pair<Picture, core::Point> WaitForPreview() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            Picture screen = shell_->Screenshot();
            if (const std::optional<core::Point> preview = FindPreview(screen)) return {screen, *preview};
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the preview never showed");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }

    std::unique_ptr<GnomeShellSession> shell_;
    std::unique_ptr<Process> program_;
};

// GNOME at a whole scale reports the device size as the output's layout size: the program must
// still see 2048 x 1536 device pixels, so the preview is a third of that and all of it is screen.
TEST_F(PixelmothOnGnomeShell, AtScale2ThePreviewIsAThirdOfTheDeviceScreen) {
    Start({{2048, 1536}, 2, "yes"});
    const auto [screen, preview] = WaitForPreview();
    const std::uint32_t background = screen.At(100, screen.height - 100);
    // A row through the screen's plain lower part: background across the preview, then the
    // magnified view's frame right after it.
    const std::int32_t row = preview.y + 1300 / 3;
    std::int32_t width = 0;
    while (preview.x + width < screen.width && screen.At(preview.x + width, row) == background) ++width;
    EXPECT_EQ(width, 2048 / 3) << "preview at " << preview.x << "," << preview.y;
}

// With animations on, GNOME fades and shrinks a hidden window for longer than a round trip and a
// pause: "actualize" must wait until it is gone, or the window shows in its own preview.
TEST_F(PixelmothOnGnomeShell, ActualizeLeavesTheFadingWindowOut) {
    Start({{1024, 768}, 1, "yes"});
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto [before, preview] = WaitForPreview();
        const core::Point button{preview.x + 45, preview.y - window_layout::kTopBand + 20};
        shell_->Input({"move", std::to_string(button.x), std::to_string(button.y), "wait", "100", "press", "wait", "100",
                       "release", "wait", "100", "move", "1023", "767"});
        // Back on the screen, with a preview made after the click (the window leaves and returns).
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const auto [after, shown] = WaitForPreview();
        const std::uint32_t background = after.At(100, after.height - 100);
        // Preview rows for screen rows 200 to 700: only the plain background stood there once the
        // window was gone (the top bar and the pointer's corner lie outside).
        int wrong = 0;
        for (std::int32_t y = shown.y + 200 / 3; y < shown.y + 700 / 3; ++y)
            for (std::int32_t x = shown.x; x < shown.x + 1000 / 3; ++x) wrong += after.At(x, y) != background;
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace e2e
