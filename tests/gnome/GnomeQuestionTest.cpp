// The real program on a private headless GNOME Shell whose portal holds no answer for screenshots,
// so that GNOME asks "Allow Applications to Take Screenshots?" in a dialog of the shell's that
// takes all input until it is answered. GNOME's portal waits 25 seconds for that answer and then
// stops waiting without telling anyone; the question stays, and an answer given later is not
// kept. Nothing outside the shell can close the question: the portal does not pass a withdrawn
// request on while it asks, and the shell's own close of the question fails (GNOME Shell 43).
// So the program can only say what is true and how to get back, and that way back must work.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ExpectedWindow.h"
#include "GnomePickerDesktop.h"
#include "PickerControls.h"

namespace e2e {
namespace {

// Where GNOME Shell 43 puts the question's "Allow" on a 1024 x 768 monitor, the dialog being
// centred: the middle of the right half of its button row, and a place beside the label.
constexpr core::Point kAllow{634, 481};
constexpr core::Point kAllowBesideItsLabel{714, 481};
// How long GNOME's portal waits for the answer (GDBus's default call timeout), with room for the
// dialog to have come after the portal asked.
constexpr auto kLate = std::chrono::seconds(25) + std::chrono::seconds(5);
// The program's own wait, with room for a loaded machine.
constexpr auto kProgramWait = std::chrono::seconds(60) + std::chrono::seconds(30);
constexpr auto kShellPatience = std::chrono::seconds(30);

// The bottom rows, where neither the dialog nor a window of the program lies: the shell dims the
// whole screen while it asks.
constexpr std::int32_t kBand = 20;

std::int64_t Brightness(const Picture& picture) {
    std::int64_t sum = 0;
    for (std::int32_t y = picture.height - kBand; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.At(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum;
}

// Takes screenshots until `check`, given the last two, returns an empty string; the last
// complaint otherwise.
std::string WaitUntil(GnomePickerDesktop& desktop, const std::function<std::string(const Picture&, const Picture&)>& check) {
    const auto deadline = std::chrono::steady_clock::now() + kShellPatience;
    Picture before = desktop.Screenshot();
    for (;;) {
        const Picture shot = desktop.Screenshot();
        const std::string complaint = check(shot, before);
        if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
        before = shot;
    }
}

// Waits until the question is up and still: the screen dimmed, and no longer darkening.
std::string WaitForTheQuestion(GnomePickerDesktop& desktop, const Picture& picture) {
    return WaitUntil(desktop, [&](const Picture& shot, const Picture& before) {
        const std::int64_t brightness = Brightness(shot);
        if (brightness * 10 >= Brightness(picture) * 8) return std::string("GNOME does not ask");
        return brightness == Brightness(before) ? std::string() : std::string("the question is still coming");
    });
}

// Allow, as a user clicks it, and waits until the question is gone: the bottom rows show the
// picture again. The pointer goes over the button first, until the shell shows it there (the
// button lights up): a press the shell takes before it has found the button under the pointer
// goes to the dimmed screen.
std::string Allow(GnomePickerDesktop& desktop, const Picture& picture) {
    const std::uint32_t resting = desktop.Screenshot().At(kAllowBesideItsLabel.x, kAllowBesideItsLabel.y);
    desktop.MoveTo(kAllow);
    const std::string hovered = WaitUntil(desktop, [&](const Picture& shot, const Picture&) {
        return shot.At(kAllowBesideItsLabel.x, kAllowBesideItsLabel.y) != resting ? std::string()
                                                                                 : std::string("Allow does not light up");
    });
    if (!hovered.empty()) return hovered;
    desktop.Press(1);
    desktop.Release(1);
    desktop.Settle();
    return WaitUntil(desktop, [&](const Picture& shot, const Picture&) {
        for (std::int32_t y = picture.height - kBand; y < picture.height; ++y)
            for (std::int32_t x = 0; x < picture.width; ++x)
                if (shot.At(x, y) != picture.At(x, y)) return std::string("GNOME still asks");
        return std::string();
    });
}

TEST(PixelmothOnGnomeShellAsked, AnAnswerAfterThePortalStoppedWaitingCountsForNothingAndTheWayBackWorks) {
    GnomePickerDesktop desktop(1, "");
    const core::Size screen = desktop.ScreenSize();
    const Picture picture = desktop.ShowPicture(PatternPicture(screen.width, screen.height, 7));
    desktop.LaunchProgram();
    const auto launched = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitForTheQuestion(desktop, picture), "");

    // Answered once the portal no longer waits: the question closes, and nothing comes of it.
    // No event tells when the portal gave up; its time is the point of the case.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + kLate);
    ASSERT_EQ(Allow(desktop, picture), "");

    // The program's wait ends without an answer; its box, read as a user copies it, says so and
    // how to get back.
    std::string message;
    while (message.find("did not answer") == std::string::npos && std::chrono::steady_clock::now() < launched + kProgramWait)
        message = desktop.CopyFocusedText();
    EXPECT_NE(message.find("the desktop portal's screenshot: it did not answer within 60 seconds"), std::string::npos)
        << message;
    EXPECT_NE(message.find("if the desktop still asks whether to allow screenshots, answer it, then press \"actualize\" "
                           "and answer again when asked: GNOME's portal stops waiting for that answer after 25 seconds "
                           "and keeps none given later"),
              std::string::npos)
        << message;
    desktop.Keys({KEY_ENTER});
    desktop.WaitForMainWindow();

    // "actualize": GNOME asks again, and an answer in time brings the screen.
    const core::Rect client = desktop.ClientRect();
    desktop.MoveTo({client.left + kButtonCentre.x, client.top + kButtonCentre.y});
    desktop.Press(1);
    desktop.Release(1);
    ASSERT_EQ(WaitForTheQuestion(desktop, picture), "") << "asked again";
    ASSERT_EQ(Allow(desktop, picture), "");
    // The shell places the window anew when it comes back.
    desktop.WaitForMainWindow();
    const ExpectedWindow expected(picture);
    const Picture area = expected.PictureArea({0, 0});
    EXPECT_EQ(WaitUntil(desktop, [&](const Picture& shot, const Picture&) {
                  return CompareArea(shot, desktop.ClientRect().TopLeft(), area, expected.Area());
              }),
              "");
    EXPECT_EQ(desktop.CloseProgram(), 0);
}

}  // namespace
}  // namespace e2e
