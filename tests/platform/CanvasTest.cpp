/*
 * Checks TCanvas against a DeviceContext kept in plain memory. A canvas is bound to a TestDC, a
 * call is made, and the test looks at the pixels and at the areas passed to Changed. For the
 * drawing calls the expected picture comes from the platform primitive run on a second TestDC's
 * pixels with the same clip, so both must agree on pixels and area. Other tests cover an unbound
 * canvas, copying within one bitmap and reading colours.
 */
#include "platform/graphics/TCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/Drawing.h"
#include "platform/graphics/TBitmap.h"

namespace {

using core::Rect;

constexpr std::uint32_t kBackground = 0x00123456;

// A context over its own top-down pixels whose clip and unreadable area a test chooses, and which
// records what it is told changed.
class TestDC : public DeviceContext {
public:
    TestDC(std::int32_t width, std::int32_t height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, kBackground) {}

    // The view points into pixels_, so drawing through it changes what the tests compare. The
    // vector keeps its length after construction, which keeps such views valid.
    core::ImageView Surface() override { return core::ImageView(pixels_.data(), width_, height_, core::RowOrder::TopDown); }
    Rect ClipRect() override { return clip_.Intersected(Surface().Bounds()); }
    bool IsReadable(core::Point p) override { return Surface().Bounds().Contains(p) && !unreadable_.Contains(p); }
    void Changed(Rect area) override { changes_.push_back(area); }

    Rect clip_ = Rect::FromLTRB(-1000, -1000, 1000, 1000);
    Rect unreadable_;
    std::vector<Rect> changes_;

    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> pixels_;
};

// The row sits in bits 16 and up and the column in bits 8 to 15, so labels are distinct while x is
// below 256: (2, 1) holds 0x00010207. The added 7 keeps (0, 0) from being black.
void FillLabelled(TBitmap& bitmap) {
    for (std::int32_t y = 0; y < bitmap.Height(); ++y)
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) bitmap.ScanLine(y)[x] = 0x00010000u * y + 0x100u * x + 7u;
}

TEST(Canvas, Defaults) {
    TCanvas canvas;
    EXPECT_EQ(canvas.Handle(), nullptr);
    EXPECT_EQ(canvas.Brush().Color(), clWhite);
    EXPECT_EQ(canvas.Pen().Color(), clBlack);
    EXPECT_EQ(canvas.Pen().Width(), 1);
}

TEST(Canvas, UnboundCanvasRefusesEveryCall) {
    TCanvas unbound;
    TestDC dc(4, 3);
    TCanvas bound(&dc);
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    // CopyRect appears in both directions because an unbound source must be refused as well as an
    // unbound destination.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"CopyRect", [&] { unbound.CopyRect(Rect::FromLTRB(0, 0, 2, 2), bound, Rect::FromLTRB(0, 0, 2, 2)); }},
        {"CopyRect from it", [&] { bound.CopyRect(Rect::FromLTRB(0, 0, 2, 2), unbound, Rect::FromLTRB(0, 0, 2, 2)); }},
        {"Draw", [&] { unbound.Draw(0, 0, bitmap); }},
        {"StretchDraw", [&] { unbound.StretchDraw(Rect::FromLTRB(0, 0, 4, 4), bitmap); }},
        {"Rectangle", [&] { unbound.Rectangle(0, 0, 2, 2); }},
        {"FrameRect", [&] { unbound.FrameRect(Rect::FromLTRB(0, 0, 2, 2)); }},
        {"FillRect", [&] { unbound.FillRect(Rect::FromLTRB(0, 0, 2, 2)); }},
        {"Pixels", [&] { unbound.Pixels(0, 0); }},
        {"ClipRect", [&] { unbound.ClipRect(); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " did not raise";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Canvas does not allow drawing") << name;
        }
    }
    // The bound context took part in both copies, so its 4 x 3 = 12 pixels show that a refused
    // copy wrote nothing.
    EXPECT_EQ(dc.pixels_, std::vector<std::uint32_t>(12, kBackground));
    EXPECT_TRUE(dc.changes_.empty());
}

TEST(Canvas, BindsWithoutOwning) {
    TestDC dc(3, 2);
    auto canvas = std::make_unique<TCanvas>();
    canvas->SetHandle(&dc);
    EXPECT_EQ(canvas->Handle(), &dc);
    canvas.reset();
    EXPECT_EQ(dc.Surface().At(2, 1).bits, kBackground);
    TCanvas again(&dc);
    again.SetHandle(nullptr);
    EXPECT_THROW(again.FillRect(Rect::FromLTRB(0, 0, 1, 1)), Exception);
}

// Each call lands on the context exactly as the drawing primitive does under the context's clip,
// and reports exactly the area it changed.
struct CanvasCall {
    std::string name;
    std::function<void(TCanvas&, TBitmap&)> draw;
    // Takes the destination view, the source bitmap's view and the clip, and returns the area it
    // wrote, which is what the canvas must report.
    std::function<Rect(core::ImageView, core::ImageView, Rect)> reference;

    friend void PrintTo(const CanvasCall& c, std::ostream* os) { *os << c.name; }
};

class CanvasDrawingTest : public testing::TestWithParam<CanvasCall> {};

TEST_P(CanvasDrawingTest, DrawsThroughTheClipAndReportsTheChange) {
    const CanvasCall& c = GetParam();
    TBitmap bitmap;
    bitmap.SetSize(5, 4);
    FillLabelled(bitmap);
    // Leaves a margin on each side of the 13 x 9 surface, so drawing outside the clip would show.
    // FillRect over (0, 0, 7, 5), for example, may only touch columns 2 to 6 of rows 3 and 4.
    const Rect clip = Rect::FromLTRB(2, 3, 12, 8);

    TestDC dc(13, 9);
    dc.clip_ = clip;
    TCanvas canvas(&dc);
    canvas.Brush().SetColor(clBtnFace);
    canvas.Pen().SetColor(clRed);
    c.draw(canvas, bitmap);

    TestDC expected(13, 9);
    const Rect written = c.reference(expected.Surface(), bitmap.View(), clip);

    EXPECT_EQ(dc.pixels_, expected.pixels_);
    // Two pictures in which nothing was drawn would be equal too, so the primitive must have
    // written something. The list compared next has one element, which also demands a single
    // report per call.
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_EQ(dc.changes_, std::vector<Rect>{written});
}

const core::PixelWord kButtonFace{0x00F0F0F0};
const core::PixelWord kRed{0x00FF0000};

INSTANTIATE_TEST_SUITE_P(
    Calls, CanvasDrawingTest,
    testing::Values(
        CanvasCall{"FillRect", [](TCanvas& c, TBitmap&) { c.FillRect(Rect::FromLTRB(0, 0, 7, 5)); },
                   [](core::ImageView d, core::ImageView, Rect clip) {
                       return platform::FillRect(d, Rect::FromLTRB(0, 0, 7, 5), kButtonFace, clip);
                   }},
        CanvasCall{"FrameRect", [](TCanvas& c, TBitmap&) { c.FrameRect(Rect::FromLTRB(1, 1, 10, 7)); },
                   [](core::ImageView d, core::ImageView, Rect clip) {
                       // The frame takes the brush colour; the red of the pen plays no part in it.
                       return platform::FrameRect(d, Rect::FromLTRB(1, 1, 10, 7), kButtonFace, clip);
                   }},
        CanvasCall{"Rectangle", [](TCanvas& c, TBitmap&) { c.Rectangle(1, 2, 10, 9); },
                   [](core::ImageView d, core::ImageView, Rect clip) {
                       return platform::Rectangle(d, Rect::FromLTRB(1, 2, 10, 9), kRed, kButtonFace, clip);
                   }},
        CanvasCall{"ThickPenRectangle",
                   [](TCanvas& c, TBitmap&) {
                       // The pen width reaches the primitive as its last argument. This case also
                       // goes through the overload that takes a Rect.
                       c.Pen().SetWidth(2);
                       c.Rectangle(Rect::FromLTRB(1, 2, 10, 9));
                   },
                   [](core::ImageView d, core::ImageView, Rect clip) {
                       return platform::Rectangle(d, Rect::FromLTRB(1, 2, 10, 9), kRed, kButtonFace, clip, 2);
                   }},
        CanvasCall{"Draw", [](TCanvas& c, TBitmap& b) { c.Draw(0, 2, b); },
                   [](core::ImageView d, core::ImageView s, Rect clip) {
                       return platform::StretchCopy(d, Rect::FromLTRB(0, 2, 5, 6), s, Rect::FromLTRB(0, 0, 5, 4), clip);
                   }},
        CanvasCall{"StretchDraw", [](TCanvas& c, TBitmap& b) { c.StretchDraw(Rect::FromLTRB(1, 1, 12, 9), b); },
                   [](core::ImageView d, core::ImageView s, Rect clip) {
                       return platform::StretchCopy(d, Rect::FromLTRB(1, 1, 12, 9), s, Rect::FromLTRB(0, 0, 5, 4), clip);
                   }},
        CanvasCall{"CopyRect",
                   [](TCanvas& c, TBitmap& b) {
                       // The source starts at column -1, left of the bitmap, and is stretched from
                       // 5 x 4 to 11 x 7, so the copy also meets source positions with no pixel
                       // behind them.
                       c.CopyRect(Rect::FromLTRB(0, 1, 11, 8), b.Canvas(), Rect::FromLTRB(-1, 1, 4, 5));
                   },
                   [](core::ImageView d, core::ImageView s, Rect clip) {
                       return platform::StretchCopy(d, Rect::FromLTRB(0, 1, 11, 8), s, Rect::FromLTRB(-1, 1, 4, 5), clip);
                   }}),
    [](const testing::TestParamInfo<CanvasCall>& info) { return info.param.name; });

TEST(Canvas, NothingDrawnReportsNoChange) {
    TestDC dc(6, 4);
    dc.clip_ = Rect::FromLTRB(0, 0, 3, 4);
    TCanvas canvas(&dc);
    // Right edges are exclusive: the clip ends before column 3, where this fill starts, so the two
    // touch without sharing a pixel. The frame after it is empty because its left and right are
    // both 2.
    canvas.FillRect(Rect::FromLTRB(3, 0, 6, 4));
    canvas.FrameRect(Rect::FromLTRB(2, 2, 2, 3));
    EXPECT_TRUE(dc.changes_.empty());
    EXPECT_EQ(dc.pixels_, std::vector<std::uint32_t>(24, kBackground));
}

TEST(Canvas, DrawWithinItsOwnBitmap) {
    TBitmap bitmap;
    bitmap.SetSize(6, 5);
    FillLabelled(bitmap);
    TBitmap original;
    original.SetSize(6, 5);
    FillLabelled(original);

    // Source and destination overlap, one pixel apart in each direction. A plain copy from the top
    // left would read pixels it had already overwritten and smear (0, 0) along the diagonal; (2,
    // 2) must get the old (1, 1), 0x00010107.
    bitmap.Canvas().CopyRect(Rect::FromLTRB(1, 1, 6, 5), bitmap.Canvas(), Rect::FromLTRB(0, 0, 5, 4));

    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 6; ++x) {
            const std::uint32_t expected = (x >= 1 && y >= 1) ? original.ScanLine(y - 1)[x - 1] : original.ScanLine(y)[x];
            EXPECT_EQ(bitmap.ScanLine(y)[x], expected) << x << ", " << y;
        }
}

TEST(Canvas, PixelsReadsColourValues) {
    TestDC dc(5, 4);
    dc.unreadable_ = Rect::FromLTRB(3, 0, 5, 2);  // as a native control on a form
    dc.Surface().Set(0, 0, {0x00FF0000});
    // The top byte is dropped and red and blue change places, so this word reads as 0x00F0AB12.
    dc.Surface().Set(4, 3, {0xFF12ABF0});
    // Black is stored inside the unreadable area, so 0xFFFFFFFF for (3, 1) shows that the pixel's
    // own value was not used.
    dc.Surface().Set(3, 1, {0x00000000});
    TCanvas canvas(&dc);

    struct Case {
        core::Point p;
        TColor expected;
    };
    // Converted colours have a zero top byte, so 0xFFFFFFFF cannot be mistaken for one. (3, 2)
    // lies just below the unreadable area and reads normally as the background.
    for (const Case c : {Case{{0, 0}, 0x000000FF}, Case{{4, 3}, 0x00F0AB12}, Case{{2, 2}, 0x00563412},
                         Case{{3, 1}, 0xFFFFFFFF}, Case{{4, 0}, 0xFFFFFFFF}, Case{{3, 2}, 0x00563412},
                         Case{{-1, 0}, 0xFFFFFFFF}, Case{{5, 0}, 0xFFFFFFFF}, Case{{0, 4}, 0xFFFFFFFF},
                         Case{{0, -1}, 0xFFFFFFFF}}) {
        EXPECT_EQ(canvas.Pixels(c.p.x, c.p.y), c.expected) << c.p.x << ", " << c.p.y;
    }
}

}  // namespace
