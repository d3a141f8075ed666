/*
 * Builds the same 120 x 120 magnifier image from one labelled snapshot in two ways, with TCanvas
 * calls and with core::ExtractMagnifier, and compares them pixel by pixel. The canvas image is
 * drawn at two origins in turn, so the second drawing must replace all of the first. The origins
 * tried lie inside the snapshot, across its edges and wholly outside it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "core/Magnifier.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"

// The magnifier image made with the canvas (a black rectangle over the whole image, then a
// 119 x 119 block copy from the snapshot) must equal what the core's extraction gives.
namespace {

constexpr std::int32_t kZoomSize = 120;
constexpr std::int32_t kSnapshotWidth = 301;  // non-square, neither a multiple of 3
constexpr std::int32_t kSnapshotHeight = 203;

void NewImage(TBitmap& bitmap, std::int32_t width, std::int32_t height) {
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    bitmap.SetPixelFormat(pf32bit);
}

// The factors are distinct primes larger than the image sides, so no two pixels share a word, and
// the set top bits keep them from being black. The largest sum, 202 * 7919 + 300 * 104729 =
// 33018338, fits a signed 32-bit integer.
void FillSnapshot(TBitmap& snapshot) {
    for (std::int32_t y = 0; y < snapshot.Height(); ++y)
        for (std::int32_t x = 0; x < snapshot.Width(); ++x)
            snapshot.ScanLine(y)[x] = 0xC0000000u | static_cast<std::uint32_t>(y * 7919 + x * 104729);
}

void MagnifyOnCanvas(TBitmap& snapshot, std::int32_t left, std::int32_t top, TBitmap& zoom) {
    TCanvas& canvas = zoom.Canvas();
    canvas.Brush().SetColor(clBlack);
    // The rectangle must come first: it blackens what the last drawing left, and the copy, one
    // pixel short on each side, then leaves column 119 and row 119 black.
    canvas.Rectangle(0, 0, zoom.Width(), zoom.Height());
    canvas.CopyRect(Rect(0, 0, zoom.Width() - 1, zoom.Height() - 1), snapshot.Canvas(),
                    Rect(left, top, left + zoom.Width() - 1, top + zoom.Height() - 1));
}

struct Origin {
    std::string name;
    std::int32_t left;
    std::int32_t top;

    friend void PrintTo(const Origin& c, std::ostream* os) { *os << c.name; }
};

class CanvasMagnifierTest : public testing::TestWithParam<Origin> {};

TEST_P(CanvasMagnifierTest, EqualsTheCoreExtraction) {
    const Origin& o = GetParam();
    TBitmap snapshot;
    NewImage(snapshot, kSnapshotWidth, kSnapshotHeight);
    FillSnapshot(snapshot);

    TBitmap onCanvas;
    NewImage(onCanvas, kZoomSize, kZoomSize);
    MagnifyOnCanvas(snapshot, 40, 30, onCanvas);  // what the previous move left there
    MagnifyOnCanvas(snapshot, o.left, o.top, onCanvas);

    TBitmap byCore;
    NewImage(byCore, kZoomSize, kZoomSize);
    core::ExtractMagnifier(snapshot.View(), o.left, o.top, byCore.View());

    for (std::int32_t y = 0; y < kZoomSize; ++y)
        for (std::int32_t x = 0; x < kZoomSize; ++x)
            ASSERT_EQ(onCanvas.ScanLine(y)[x], byCore.ScanLine(y)[x]) << "at (" << x << ", " << y << ")";
}

// JustInsideLeft reads source columns -118 to 0, so only snapshot column 0 shows, at zoom column
// 118; one step further left nothing does. FarAway still fits in 32 bits after the 119 pixels are
// added.
INSTANTIATE_TEST_SUITE_P(
    Origins, CanvasMagnifierTest,
    testing::Values(Origin{"StartUp", 0, 0}, Origin{"PreviewTopLeft", -60, -60},
                    Origin{"PastRightAndBottom", kSnapshotWidth - 61, kSnapshotHeight - 40},
                    Origin{"Inside", 101, 57}, Origin{"JustInsideLeft", -118, 10}, Origin{"WhollyLeft", -119, 10},
                    Origin{"WhollyRight", kSnapshotWidth, 10}, Origin{"WhollyAbove", 10, -119},
                    Origin{"WhollyBelow", 10, kSnapshotHeight}, Origin{"FarAway", -2000000000, 2000000000}),
    [](const testing::TestParamInfo<Origin>& info) { return info.param.name; });

}  // namespace
