// The real program on a private headless GNOME Shell whose portal holds "no" for screenshots, as
// after one Deny: GNOME refuses at once and never asks again. The program must say so and how to
// get back, and its snapshot must stay what the preview shows, white.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <string>
#include <thread>

#include "ExpectedWindow.h"
#include "GnomePickerDesktop.h"
#include "PickerControls.h"

namespace e2e {
namespace {

TEST(PixelmothOnGnomeShellRefused, SaysWhatHappenedAndHowBackAndPicksReadTheWhitePreview) {
    GnomePickerDesktop desktop(1, "no");
    const core::Size screen = desktop.ScreenSize();
    desktop.ShowPicture(PatternPicture(screen.width, screen.height, 1));
    desktop.LaunchProgram();

    // The message box, read as a user copies it: Ctrl+C copies a message box's whole text.
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (message.find("refused") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        message = desktop.CopyFocusedText();
    EXPECT_NE(message.find("The desktop refused Pixelmoth's request for a screenshot."), std::string::npos) << message;
    EXPECT_NE(message.find("Press \"actualize\" to take the screenshot through the desktop's own screenshot dialog."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("PermissionStore.SetPermission screenshot true screenshot \"\" \"['yes']\""), std::string::npos)
        << message;

    // OK, then the main window with the snapshot as it was: white.
    desktop.Keys({KEY_ENTER});
    desktop.WaitForMainWindow();
    const ExpectedWindow white(Picture(screen.width, screen.height, 0xFFFFFF));
    const std::int32_t previewWidth = white.PreviewWidth(), previewHeight = white.PreviewHeight();
    for (const core::Point at : {core::Point{previewWidth / 2, 40 + previewHeight / 2}, core::Point{0, 40},
                                 core::Point{previewWidth - 1, 40 + previewHeight - 1}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        const core::Rect client = desktop.ClientRect();
        desktop.MoveTo({client.left + at.x, client.top + at.y});
        desktop.Press(1);
        desktop.Release(1);
        desktop.Settle();
        EXPECT_EQ(desktop.CopyReadout(), "#FFFFFF");
        const Picture area = white.PictureArea(ZoomOriginFor(at));
        EXPECT_EQ(CompareArea(desktop.Screenshot(), client.TopLeft(), area, white.Area()), "");
    }
    EXPECT_EQ(desktop.CloseProgram(), 0);
}

}  // namespace
}  // namespace e2e
