#include "platform/graphics/TCanvas.h"

#include <algorithm>
#include <limits>

#include "platform/graphics/Drawing.h"
#include "platform/graphics/TBitmap.h"

namespace {

// The bitmap's rectangle placed at (x, y). The far edges saturate instead of overflowing; what
// lies beyond the 32-bit range is outside every surface anyway.
TRect PlacedAt(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    // For example, start 2147483600 with length 100 would end at 2147483700 and is held at
    // 2147483647.
    auto end = [](std::int32_t start, std::int32_t length) {
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{start} + length, std::numeric_limits<std::int32_t>::max()));
    };
    return TRect::FromLTRB(x, y, end(x, bitmap.Width()), end(y, bitmap.Height()));
}

// The pixel word drawing writes for `color` on `dc`'s surface.
core::PixelWord SurfacePixel(DeviceContext& dc, TColor color) {
    return platform::WithFourthByte(ColorToPixel(color), dc.SurfaceFourthByte());
}

}  // namespace

DeviceContext& TCanvas::RequireHandle() const {
    if (handle_ == nullptr) throw Exception("Canvas does not allow drawing");
    return *handle_;
}

void TCanvas::Present(DeviceContext& dc, const TRect& changed) {
    if (!changed.IsEmpty()) dc.Changed(changed);
}

TRect TCanvas::ClipRect() const { return RequireHandle().ClipRect(); }

void TCanvas::CopyPixels(const TRect& destination, core::ImageView source, const TRect& sourceRect) {
    DeviceContext& dc = RequireHandle();
    Present(dc, platform::StretchCopy(dc.Surface(), destination, source, sourceRect, dc.ClipRect(), dc.SurfaceFourthByte()));
}

void TCanvas::CopyRect(const TRect& destination, TCanvas& source, const TRect& sourceRect) {
    DeviceContext& dc = RequireHandle();
    DeviceContext& from = source.RequireHandle();
    // The whole screen onto a whole surface of its size: the pixel-for-pixel copy is one capture
    // straight into the surface, which writes every pixel of it when it succeeds. A capture that
    // throws leaves the surface as it was. A surface whose fourth byte is kept opaque is copied
    // into, since a capture writes the screen's fourth bytes as they are.
    if (!destination.IsEmpty() && destination.TopLeft() == core::Point{0, 0} && sourceRect == destination &&
        dc.ClipRect() == destination && from.ClipRect() == destination &&
        dc.SurfaceFourthByte() == platform::FourthByte::AsGiven) {
        dc.PreparingScreenCapture();
        const bool captured = dc.OverwriteSurface(
            [&](core::ImageView surface) { return surface.Bounds() == destination && from.CaptureInto(surface); });
        if (captured) {
            dc.ReceivedScreenCapture();
            Present(dc, destination);
            return;
        }
    }
    CopyPixels(destination, from.SourcePixels(), sourceRect);
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    CopyPixels(PlacedAt(x, y, bitmap), bitmap.View(), TRect::FromSize({bitmap.Width(), bitmap.Height()}));
}

void TCanvas::StretchDraw(const TRect& destination, const TBitmap& bitmap) {
    CopyPixels(destination, bitmap.View(), TRect::FromSize({bitmap.Width(), bitmap.Height()}));
}

void TCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Rectangle(TRect::FromLTRB(left, top, right, bottom));
}

void TCanvas::Rectangle(const TRect& rect) {
    DeviceContext& dc = RequireHandle();
    Present(dc, platform::Rectangle(dc.Surface(), rect, SurfacePixel(dc, pen_.Color()), SurfacePixel(dc, brush_.Color()),
                                    dc.ClipRect(), pen_.Width()));
}

void TCanvas::FrameRect(const TRect& rect) {
    DeviceContext& dc = RequireHandle();
    Present(dc, platform::FrameRect(dc.Surface(), rect, SurfacePixel(dc, brush_.Color()), dc.ClipRect()));
}

void TCanvas::FillRect(const TRect& rect) {
    DeviceContext& dc = RequireHandle();
    Present(dc, platform::FillRect(dc.Surface(), rect, SurfacePixel(dc, brush_.Color()), dc.ClipRect()));
}

TColor TCanvas::Pixels(std::int32_t x, std::int32_t y) const {
    DeviceContext& dc = RequireHandle();
    const core::Point p{x, y};
    // Tested before SourcePixels, because on the screen's context that call captures the whole
    // display for a single pixel.
    if (!dc.IsReadable(p)) return core::ColorValue::Failure().bits;
    return platform::ReadColor(dc.SourcePixels(), p).bits;
}
