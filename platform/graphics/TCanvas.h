#pragma once

#include <cstdint>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/TBrush.h"
#include "platform/graphics/TPen.h"
#include "platform/base/TPersistent.h"
#include "platform/base/Types.h"

class TBitmap;

// A drawing surface: brush and pen over a device context it does not own. Every block copy is a
// plain source copy, the only combination the program uses. A canvas made on its own has no
// context until SetHandle binds one; drawing on or reading from an unbound canvas raises
// "Canvas does not allow drawing". Every drawing call is clipped to the context's
// ClipRect and reports the area it changed to the context.
class TCanvas : public TObject {
public:
    TCanvas() = default;
    explicit TCanvas(HDC handle) : handle_(handle) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return handle_; }
    // Binds to `handle` (nullptr unbinds). The context must outlive the binding.
    void SetHandle(HDC handle) { handle_ = handle; }

    TBrush& Brush() { return brush_; }
    const TBrush& Brush() const { return brush_; }
    TPen& Pen() { return pen_; }
    const TPen& Pen() const { return pen_; }

    TRect ClipRect() const;

    // Stretching block copy from `source`'s context (its SourcePixels) onto `destination` here.
    void CopyRect(const TRect& destination, TCanvas& source, const TRect& sourceRect);
    // `bitmap` at its own size with its top-left corner at (x, y).
    void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);
    // The whole of `bitmap` scaled onto `destination`.
    void StretchDraw(const TRect& destination, const TBitmap& bitmap);

    // Outline in the pen colour along the inside of the rectangle, interior in the brush colour.
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void Rectangle(const TRect& rect);
    // A one-pixel border along the inside of `rect` in the brush colour.
    void FrameRect(const TRect& rect);
    void FillRect(const TRect& rect);

    // The colour value of pixel (x, y); 0xFFFFFFFF where the context cannot read it (outside its
    // drawable area, or over a native child control of a form).
    TColor Pixels(std::int32_t x, std::int32_t y) const;

private:
    DeviceContext& RequireHandle() const;
    void CopyPixels(const TRect& destination, core::ImageView source, const TRect& sourceRect);
    static void Present(DeviceContext& dc, const TRect& changed);

    HDC handle_ = nullptr;
    TBrush brush_;
    TPen pen_;
};
