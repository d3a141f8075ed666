/*
 * Checks how TBitmap stores, keeps and exposes its pixels, each test working on bitmaps it builds
 * itself. A test sets a size, writes pixels by one route (ScanLine, a view, an overwrite callback
 * or the canvas) and reads them back, often by another, so the routes must agree on one memory.
 * Expected pictures combine white, for pixels nobody wrote, with labels that encode the position
 * of those the test wrote.
 */
#include "platform/graphics/TBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// A failed ASSERT_EQ returns from this helper only, so the calling test goes on after the first
// wrong pixel. A bitmap without rows or columns passes, as there is nothing to visit.
void ExpectAllWhite(const TBitmap& bitmap) {
    for (std::int32_t y = 0; y < bitmap.Height(); ++y)
        for (std::int32_t x = 0; x < bitmap.Width(); ++x)
            ASSERT_EQ(bitmap.ScanLine(y)[x], kWhite) << "at (" << x << ", " << y << ")";
}

// Bit 24 is set in each label, so none can equal white, whose top byte is zero. The row starts at
// bit 12, which keeps labels distinct while x and y stay below 4096: Label(2, 1) is 0x01001002.
std::uint32_t Label(std::int32_t x, std::int32_t y) { return 0x01000000u | (std::uint32_t(y) << 12) | std::uint32_t(x); }

void FillLabelled(TBitmap& bitmap) {
    for (std::int32_t y = 0; y < bitmap.Height(); ++y)
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) bitmap.ScanLine(y)[x] = Label(x, y);
}

TEST(Bitmap, NewBitmapIsEmpty) {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    EXPECT_TRUE(bitmap.View().IsEmpty());
    EXPECT_THROW(bitmap.ScanLine(0), Exception);
}

// Size and pixel format may come in any order; the result is the same white 32-bit image.
TEST(Bitmap, WhiteWhateverTheOrderOfTheSetters) {
    const std::vector<std::pair<std::string, std::function<void(TBitmap&)>>> orders = {
        {"width, height, format", [](TBitmap& b) { b.SetWidth(7); b.SetHeight(5); b.SetPixelFormat(pf32bit); }},
        {"height, width, format", [](TBitmap& b) { b.SetHeight(5); b.SetWidth(7); b.SetPixelFormat(pf32bit); }},
        {"format, width, height", [](TBitmap& b) { b.SetPixelFormat(pf32bit); b.SetWidth(7); b.SetHeight(5); }},
        {"both at once", [](TBitmap& b) { b.SetSize(7, 5); b.SetPixelFormat(pf32bit); }},
    };
    for (const auto& [name, build] : orders) {
        TBitmap bitmap;
        build(bitmap);
        EXPECT_EQ(bitmap.Width(), 7) << name;
        EXPECT_EQ(bitmap.Height(), 5) << name;
        EXPECT_EQ(bitmap.PixelFormat(), pf32bit) << name;
        ExpectAllWhite(bitmap);
    }
}

TEST(Bitmap, RowsLieBottomUp) {
    TBitmap bitmap;
    bitmap.SetSize(7, 5);
    const core::ImageView view = bitmap.View();
    // The bottom row comes first in memory, row 0 (the top) last.
    EXPECT_EQ(bitmap.ScanLine(0) - bitmap.ScanLine(4), 4 * 7);
    // Pointer differences count 32-bit words, so neighbouring rows are 7 apart. The view's stride
    // has the same unit and is negative because going down the image goes back in memory.
    EXPECT_EQ(bitmap.ScanLine(3) - bitmap.ScanLine(4), 7);
    EXPECT_EQ(view.RowStride(), -7);
    for (std::int32_t y = 0; y < 5; ++y) EXPECT_EQ(view.Row(y), bitmap.ScanLine(y)) << y;

    bitmap.ScanLine(0)[2] = 0x00ABCDEF;
    EXPECT_EQ(bitmap.ScanLine(4)[4 * 7 + 2], 0x00ABCDEFu);  // the top row, read as the last in memory
    // TColor holds red in its lowest byte while the pixel word holds it in bits 16 to 23, so
    // 0x00ABCDEF reads back as 0x00EFCDAB.
    EXPECT_EQ(bitmap.Canvas().Pixels(2, 0), TColor{0x00EFCDAB});
}

TEST(Bitmap, ScanLineOutsideTheImageRaises) {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    for (std::int32_t row : {-1, 2, 1000}) EXPECT_THROW(bitmap.ScanLine(row), Exception) << row;
    TBitmap noColumns;
    // Four rows exist but none has a pixel, so even row 0 must raise.
    noColumns.SetSize(0, 4);
    EXPECT_THROW(noColumns.ScanLine(0), Exception);
}

// A resize keeps the shared top-left part and makes everything else white.
TEST(Bitmap, ResizeKeepsTheTopLeftAndWhitensTheRest) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // Both sides grow, both shrink, one does each, neither changes, or one becomes zero. For 9 x 3
    // the labels survive in columns 0 to 5 of the three rows left, and columns 6 to 8 must be
    // white.
    for (const Case c : {Case{9, 7}, Case{4, 3}, Case{9, 3}, Case{4, 7}, Case{6, 5}, Case{0, 5}, Case{6, 0}}) {
        TBitmap bitmap;
        bitmap.SetSize(6, 5);
        FillLabelled(bitmap);
        bitmap.SetSize(c.width, c.height);
        ASSERT_EQ(bitmap.Width(), c.width);
        ASSERT_EQ(bitmap.Height(), c.height);
        for (std::int32_t y = 0; y < bitmap.Height(); ++y)
            for (std::int32_t x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], (x < 6 && y < 5) ? Label(x, y) : kWhite)
                    << c.width << " x " << c.height << " at (" << x << ", " << y << ")";
    }
}

// An image overwritten whole before anyone looked at it holds what was written, and one that
// was never written is white, also after a resize.
TEST(Bitmap, OverwrittenBeforeTheFirstLookHoldsWhatWasWritten) {
    TBitmap written;
    written.SetSize(6, 5);
    // Nothing reads the bitmap before this view is filled, and the loop below writes all 30 pixels
    // ahead of the first ScanLine call; a white fill put off until that first read would wipe the
    // labels.
    const core::ImageView view = written.ViewToOverwrite();
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 6; ++x) view.Row(y)[x] = Label(x, y);
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 6; ++x) ASSERT_EQ(written.ScanLine(y)[x], Label(x, y)) << x << ", " << y;

    TBitmap untouched;
    untouched.SetSize(6, 5);
    untouched.SetSize(9, 4);
    ExpectAllWhite(untouched);
}

// A capture into a new bitmap that fails, whatever it wrote first, must leave the white that
// every picture of the bitmap showed; only a write that reports success counts.
TEST(Bitmap, AFailedOverwriteOfANewBitmapLeavesItWhite) {
    struct Case {
        const char* name;
        std::function<bool(core::ImageView)> write;
    };
    // One stray label at (2, 1) is enough for the white check to notice anything a failed write
    // left behind.
    auto scribble = [](core::ImageView view) { view.Row(1)[2] = Label(2, 1); };
    const Case cases[] = {
        {"throws before writing", [](core::ImageView) -> bool { throw std::runtime_error("no screen"); }},
        {"throws after writing part", [&](core::ImageView view) -> bool { scribble(view); throw std::runtime_error("no screen"); }},
        {"declines", [](core::ImageView) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.SetSize(7, 4);
        try {
            EXPECT_FALSE(bitmap.Overwrite(c.write));
        } catch (const std::runtime_error&) {
        }
        ExpectAllWhite(bitmap);
    }

    TBitmap written;
    written.SetSize(7, 4);
    EXPECT_TRUE(written.Overwrite([](core::ImageView view) {
        for (std::int32_t y = 0; y < view.Height(); ++y)
            for (std::int32_t x = 0; x < view.Width(); ++x) view.Row(y)[x] = Label(x, y);
        return true;
    }));
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 7; ++x) ASSERT_EQ(written.ScanLine(y)[x], Label(x, y)) << x << ", " << y;
}

TEST(Bitmap, NegativeSizesCountAsZero) {
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.SetWidth(-5);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_TRUE(bitmap.View().IsEmpty());
    bitmap.SetWidth(4);
    bitmap.SetHeight(-1);
    EXPECT_EQ(bitmap.Height(), 0);
    bitmap.SetHeight(3);
    ExpectAllWhite(bitmap);
}

TEST(Bitmap, TooLargeRaisesOutOfResourcesAndKeepsTheImage) {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    FillLabelled(bitmap);
    // 100000 x 100000 is 10,000,000,000 pixels, which would wrap if multiplied in 32 bits. The
    // last pair lands just over MaxPixels, and its cast gives all three pairs the same type, as
    // the braced list needs.
    for (const auto& [width, height] : {std::pair{100000, 100000}, std::pair{0x7FFFFFFF, 0x7FFFFFFF},
                                        std::pair{std::int32_t(TBitmap::MaxPixels / 2 + 1), 2}}) {
        EXPECT_THROW(bitmap.SetSize(width, height), EOutOfResources) << width << " x " << height;
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(bitmap.ScanLine(1)[2], Label(2, 1));
    }
    // The size set one side at a time fails when the second side makes it too large.
    TBitmap huge;
    // 100000 x 0 holds no pixels, so this size is accepted; the failing SetHeight must then leave
    // the height at 0.
    huge.SetWidth(100000);
    EXPECT_THROW(huge.SetHeight(100000), EOutOfResources);
    EXPECT_EQ(huge.Height(), 0);
}

TEST(Bitmap, CanvasFollowsTheBitmap) {
    TBitmap bitmap;
    TCanvas& canvas = bitmap.Canvas();
    ASSERT_NE(canvas.Handle(), nullptr);
    EXPECT_TRUE(canvas.ClipRect().IsEmpty());

    bitmap.SetSize(5, 4);
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 5, 4));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(-2, -2, 10, 10));
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 5; ++x) ASSERT_EQ(bitmap.ScanLine(y)[x], 0x00FF0000u);

    bitmap.SetSize(8, 6);
    EXPECT_EQ(&bitmap.Canvas(), &canvas);
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 8, 6));
    struct Case {
        core::Point p;
        TColor expected;
    };
    // (4, 3) is the last corner of the old red area, (5, 3) lies in the first new column and (7,
    // 5) is the new last pixel. Outside the image Pixels gives 0xFFFFFFFF, which differs from
    // white in its top byte.
    for (const Case c : {Case{{0, 0}, clRed}, Case{{4, 3}, clRed}, Case{{5, 3}, clWhite}, Case{{7, 5}, clWhite},
                         Case{{8, 0}, 0xFFFFFFFF}, Case{{0, 6}, 0xFFFFFFFF}, Case{{-1, -1}, 0xFFFFFFFF}}) {
        EXPECT_EQ(canvas.Pixels(c.p.x, c.p.y), c.expected) << c.p.x << ", " << c.p.y;
    }
}

}  // namespace
