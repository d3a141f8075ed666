#include "SimWindowFixture.h"

#include "platform/graphics/TBitmap.h"
#include "platform/os/WinApi.h"

namespace {

// A screen too large for a snapshot: creating it fails in FormCreate, which the application
// reports; the window runs on without the images and no handler may touch them.
TEST(MissingObjects, WindowRunsOnWithoutItsImages) {
    const core::Size huge{16400, 16400};
    ASSERT_GT(std::int64_t{huge.width} * huge.height, TBitmap::MaxPixels);
    sim::SimDesktop desktop({1, 1});
    desktop.SetScreenSize(huge);
    platform::SetCurrentBackend(&desktop);
    InitPlatform();
    Application->SetTitle("Pixelmoth");
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Application->ShowMainForm();
    desktop.DeliverPendingPaints();

    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.MessageBoxes()[0].caption, "Pixelmoth");
    EXPECT_EQ(desktop.MessageBoxes()[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(Form1->Snapshot(), nullptr);
    EXPECT_EQ(Form1->Desktop(), nullptr);
    EXPECT_TRUE(desktop.FindWindow(Form1->WindowHandle())->visible);

    // Pick, drag, refresh and paint: nothing crashes and nothing more is reported.
    platform::WindowId window = Form1->WindowHandle();
    desktop.MoveMouse(desktop.ClientToScreen(window, {10, 60}));
    desktop.Press(mbLeft);
    EXPECT_EQ(Form1->Edit1->Text(), "#F0F0F0");
    desktop.MoveMouse(desktop.ClientToScreen(window, {-5, 60}));
    desktop.Release(mbLeft);
    desktop.PressButtonWithKeyboard(Form1->Button1->NativeControl());
    Form1->FormPaint(Form1);
    EXPECT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(Form1->Left(), 202);

    DonePlatform();
    Form1 = nullptr;
    EXPECT_EQ(platform::OutstandingWindowDCs(), 0u);
    platform::SetCurrentBackend(nullptr);
}

}  // namespace
