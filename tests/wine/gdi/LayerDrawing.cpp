/*
 * Draws one case through the layer's canvas on a bitmap in memory and returns its pixel words, the
 * counterpart of the GDI drawing. Both bitmaps are filled by writing words through a view, so that
 * only the operation under test goes through the canvas, and the result is read back through a
 * view as well.
 */
#include "LayerDrawing.h"

#include <memory>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"

namespace gdicheck {

namespace {

std::unique_ptr<TBitmap> FilledBitmap(core::Size size, std::uint32_t (*pixel)(core::Point)) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(size.width);
    bitmap->SetHeight(size.height);
    bitmap->SetPixelFormat(pf32bit);
    // The view is taken once size and format are set, so the words go into the bitmap in its final
    // shape.
    const core::ImageView view = bitmap->View();
    for (std::int32_t y = 0; y < size.height; ++y)
        for (std::int32_t x = 0; x < size.width; ++x) view.Set(x, y, {pixel({x, y})});
    return bitmap;
}

}  // namespace

std::vector<std::uint32_t> DrawWithLayer(const DrawingCase& drawing) {
    auto destination = FilledBitmap(drawing.destination, DestinationPixel);
    TCanvas& canvas = destination->Canvas();
    const core::Rect& r = drawing.rect;
    canvas.Brush().SetColor(drawing.brush);
    switch (drawing.operation) {
        case Operation::CopyRect: {
            auto source = FilledBitmap(drawing.source, SourcePixel);
            canvas.CopyRect(r, source->Canvas(), drawing.sourceRect);
            break;
        }
        // The temporary source bitmap lives until the end of the whole statement, so it outlasts
        // the Draw call; StretchDraw below relies on the same.
        case Operation::Draw: canvas.Draw(r.left, r.top, *FilledBitmap(drawing.source, SourcePixel)); break;
        case Operation::StretchDraw: canvas.StretchDraw(r, *FilledBitmap(drawing.source, SourcePixel)); break;
        case Operation::FrameRect: canvas.FrameRect(r); break;
        case Operation::Rectangle: canvas.Rectangle(r); break;
        case Operation::FillRect: canvas.FillRect(r); break;
    }
    std::vector<std::uint32_t> pixels;
    const core::ImageView view = destination->View();
    // Walking rows from the top gives the order y * width + x, the index by which the comparison
    // pairs these words with GDI's.
    for (std::int32_t y = 0; y < view.Height(); ++y)
        for (std::int32_t x = 0; x < view.Width(); ++x) pixels.push_back(view.At(x, y).Rgb());
    return pixels;
}

std::uint32_t ReadBitmapWithLayer(core::Size size, core::Point p) {
    return FilledBitmap(size, SourcePixel)->Canvas().Pixels(p.x, p.y);
}

}  // namespace gdicheck
