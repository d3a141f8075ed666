/*
 * Draws one case with plain GDI calls on a bitmap in memory and hands back the pixel words it
 * leaves, and reads a single pixel of such a bitmap. DrawWithGdi fills a destination context,
 * makes one GDI call chosen by the operation, and copies the pixels out at the end. The operations
 * that copy from a bitmap build a second context for it, which lives only for that case block.
 * Each context owns its bitmap and device context and frees both when it goes out of scope.
 */
#include "GdiDrawing.h"

#include <windows.h>

#include <stdexcept>

namespace gdicheck {

namespace {

// A top-down 32-bit DIB section filled by `pixel`, selected into a memory context of its own.
class DibContext {
public:
    DibContext(core::Size size, std::uint32_t (*pixel)(core::Point)) : size_(size) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.width;
        // A negative height makes the DIB top-down, so row 0 comes first in memory and index y *
        // width + x is the pixel at (x, y). Rows of 32-bit pixels need no padding, which keeps
        // that index right for odd widths too.
        info.bmiHeader.biHeight = -size.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap_ == nullptr) throw std::runtime_error("CreateDIBSection failed");
        bits_ = static_cast<std::uint32_t*>(bits);
        for (std::int32_t y = 0; y < size.height; ++y)
            for (std::int32_t x = 0; x < size.width; ++x) bits_[y * size.width + x] = pixel({x, y});
        dc_ = CreateCompatibleDC(nullptr);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~DibContext() {
        // GDI does not delete a bitmap that is still selected into a context, so the first one
        // goes back in before either is deleted.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    DibContext(const DibContext&) = delete;
    DibContext& operator=(const DibContext&) = delete;

    HDC Dc() const { return dc_; }
    std::vector<std::uint32_t> Pixels() const {
        // GDI may still hold batched calls; they must be finished before the memory is read
        // directly.
        GdiFlush();
        std::vector<std::uint32_t> pixels(bits_, bits_ + size_.width * size_.height);
        // GDI gives the fourth byte of a BI_RGB pixel no meaning, so it is cleared to let words
        // compare by colour alone.
        for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
        return pixels;
    }

private:
    core::Size size_;
    HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

void StretchBitmap(HDC destination, const core::Rect& r, const DibContext& source, const core::Rect& s) {
    StretchBlt(destination, r.left, r.top, r.Width(), r.Height(), source.Dc(), s.left, s.top, s.Width(), s.Height(),
               SRCCOPY);
}

}  // namespace

std::vector<std::uint32_t> DrawWithGdi(const DrawingCase& drawing) {
    DibContext destination(drawing.destination, DestinationPixel);
    const HDC dc = destination.Dc();
    const core::Rect& r = drawing.rect;
    const RECT area{r.left, r.top, r.right, r.bottom};
    const HBRUSH brush = CreateSolidBrush(drawing.brush);
    const core::Rect wholeSource = core::Rect::FromSize(drawing.source);
    switch (drawing.operation) {
        case Operation::CopyRect: {
            const DibContext source(drawing.source, SourcePixel);
            // The stretch mode stays at the context's default, BLACKONWHITE, which combines
            // dropped rows and columns with those kept when shrinking. COLORONCOLOR, set in the
            // next two cases, simply drops them.
            StretchBitmap(dc, r, source, drawing.sourceRect);
            break;
        }
        case Operation::Draw: {
            const DibContext source(drawing.source, SourcePixel);
            SetStretchBltMode(dc, COLORONCOLOR);
            // The target takes the source's size, so this copies 1:1 and the right and bottom of
            // rect play no part.
            StretchBitmap(dc, core::Rect::FromPointSize(r.TopLeft(), drawing.source), source, wholeSource);
            break;
        }
        case Operation::StretchDraw: {
            const DibContext source(drawing.source, SourcePixel);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBitmap(dc, r, source, wholeSource);
            break;
        }
        case Operation::FrameRect: FrameRect(dc, &area, brush); break;
        case Operation::Rectangle: {
            // Only the brush is exchanged, so the outline comes from the context's default black
            // pen. The brush must be out of the context again before DeleteObject below.
            const HGDIOBJ previous = SelectObject(dc, brush);
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, previous);
            break;
        }
        case Operation::FillRect: FillRect(dc, &area, brush); break;
    }
    DeleteObject(brush);
    return destination.Pixels();
}

std::uint32_t ReadBitmapWithGdi(core::Size size, core::Point p) {
    const DibContext bitmap(size, SourcePixel);
    return GetPixel(bitmap.Dc(), p.x, p.y);
}

}  // namespace gdicheck
