#include "SimWindowFixture.h"

#include <string>

#include "platform/graphics/TCanvas.h"
#include "ui/WindowLayout.h"

namespace {

constexpr std::uint32_t kButtonFace = 0xF0F0F0;

struct PaintCase {
    core::Size screen;
    core::Rect view;   // where the magnifier image is stretched to
    core::Rect frame;  // the black outline
};

class PaintRegionsTest : public SimWindowTest, public ::testing::WithParamInterface<PaintCase> {};

// Every client pixel, classified independently of the program: preview, frame, magnified view
// (nearest neighbour of the 120 x 120 image, keeping order) or the window colour.
TEST_P(PaintRegionsTest, EveryClientPixelIsWhereItBelongs) {
    const PaintCase& c = GetParam();
    Start(c.screen);
    const core::Rect previewRect = window_layout::PreviewRect(window_layout::PreviewSize(c.screen));
    const core::ImageView preview = Form1->Preview()->View();
    const core::ImageView zoom = Form1->Zoom()->View();
    const core::Rect frame = c.frame;
    const core::Rect label = Form1->LnkLabel1 != nullptr ? Form1->LnkLabel1->BoundsRect() : core::Rect{};
    auto onFrame = [&](std::int32_t x, std::int32_t y) {
        return frame.Contains(core::Point{x, y}) &&
               (x == frame.left || x == frame.right - 1 || y == frame.top || y == frame.bottom - 1);
    };
    for (std::int32_t y = 0; y < Form1->ClientHeight(); ++y)
        for (std::int32_t x = 0; x < Form1->ClientWidth(); ++x) {
            std::uint32_t expected = kButtonFace;
            if (label.Contains(core::Point{x, y})) {
                continue;  // the link label draws itself here
            } else if (onFrame(x, y)) {
                expected = 0;
            } else if (previewRect.Contains(core::Point{x, y})) {
                expected = preview.Row(y - previewRect.top)[x] & 0xFFFFFF;
            } else if (c.view.Contains(core::Point{x, y})) {
                std::int32_t zx = (x - c.view.left) * 120 / c.view.Width();
                std::int32_t zy = (y - c.view.top) * 120 / c.view.Height();
                expected = zoom.Row(zy)[zx] & 0xFFFFFF;
            }
            ASSERT_EQ(Shown(x, y), expected) << "client point " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, PaintRegionsTest,
                         ::testing::Values(PaintCase{{1024, 768}, {342, 40, 597, 296}, {341, 39, 598, 296}},
                                           PaintCase{{1920, 1080}, {641, 40, 1000, 400}, {640, 39, 1001, 400}},
                                           PaintCase{{800, 600}, {267, 40, 466, 240}, {266, 39, 467, 240}},
                                           PaintCase{{1366, 768}, {456, 40, 711, 296}, {455, 39, 712, 296}},
                                           // A low screen: the view is narrower than the image.
                                           PaintCase{{400, 300}, {134, 40, 233, 140}, {133, 39, 234, 140}}),
                         [](const auto& info) {
                             return std::to_string(info.param.screen.width) + "x" + std::to_string(info.param.screen.height);
                         });

class PaintTest : public SimWindowTest {};

TEST_F(PaintTest, PartialPaintRequestRepaintsOnlyItsArea) {
    Start({1024, 768});
    std::vector<std::uint32_t> full(Form1->SurfaceView().Row(0),
                                    Form1->SurfaceView().Row(0) + Form1->ClientWidth() * Form1->ClientHeight());
    // Scribble over the whole client area, then let the window come back from the left edge so
    // that only a strip of it is uncovered.
    Form1->Canvas()->Brush().SetColor(clRed);
    Form1->Canvas()->FillRect(Form1->ClientRect());
    Form1->SetLeft(-400);
    Form1->SetLeft(-300);
    desktop->DeliverPendingPaints();
    // The client area starts 4 pixels right of the outer edge, so columns 296..395 came into view.
    const std::int32_t firstNew = 296, lastNew = 396;
    for (std::int32_t y = 0; y < Form1->ClientHeight(); ++y)
        for (std::int32_t x = 0; x < Form1->ClientWidth(); ++x) {
            bool repainted = x >= firstNew && x < lastNew;
            std::uint32_t expected = repainted ? full[static_cast<std::size_t>(y * Form1->ClientWidth() + x)] & 0xFFFFFF : 0x0000FF << 16;
            ASSERT_EQ(Shown(x, y), expected) << x << "," << y;
        }
}

TEST_F(PaintTest, DirectCallsAndPaintRequestsDrawTheSame) {
    Start({1024, 768});
    std::vector<std::uint32_t> first(Form1->SurfaceView().Row(0),
                                     Form1->SurfaceView().Row(0) + Form1->ClientWidth() * Form1->ClientHeight());
    Form1->FormPaint(Form1);
    Form1->FormPaint(Form1);
    std::vector<std::uint32_t> second(Form1->SurfaceView().Row(0),
                                      Form1->SurfaceView().Row(0) + Form1->ClientWidth() * Form1->ClientHeight());
    EXPECT_EQ(first, second);
    // The window draws nothing unless asked: start-up and the first show make one request.
    EXPECT_EQ(desktop->PaintRequestCount(), 1);
}

// The window's surface is shown as it is, and a Wayland compositor reads its fourth byte as
// alpha: every pixel's is 0xFF after the start, a drag over the preview (the magnifier refilled
// from a snapshot whose fourth bytes are 0xAB) and a repaint of the whole window.
TEST_F(PaintTest, EverySurfacePixelStaysOpaque) {
    Start({1024, 768});
    auto expectOpaque = [&](const char* when) {
        const core::ImageView surface = Form1->SurfaceView();
        for (std::int32_t y = 0; y < surface.Height(); ++y)
            for (std::int32_t x = 0; x < surface.Width(); ++x)
                ASSERT_EQ(surface.Row(y)[x] >> 24, 0xFFu) << when << " at " << x << "," << y;
    };
    expectOpaque("after the start");
    PressAt(100, 100);
    for (std::int32_t step = 1; step <= 5; ++step) MoveTo(100 + 7 * step, 100 + 3 * step);
    desktop->Release(mbLeft);
    expectOpaque("after a drag");
    Form1->Invalidate();
    desktop->DeliverPendingPaints();
    expectOpaque("after a repaint");
}

}  // namespace
