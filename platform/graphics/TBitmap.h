#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"
#include "platform/graphics/BitmapDC.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/TCanvas.h"
#include "platform/base/TPersistent.h"
#include "platform/base/Types.h"

// A 32-bit image in memory with its own canvas. Rows lie bottom-up (the bottom row first in
// memory); ScanLine and View address them with row 0 the top row. The one exception is a bitmap
// that holds the desktop's capture memory (platform/graphics/ScreenCaptureTarget.h): its rows lie
// top-down there, which ScanLine and View map the same way. Width, Height and PixelFormat
// may be set in any order. Every pixel format is held as 32-bit pixel words: the property records
// the format asked for, and drawing and row access always see pixel words.
class TBitmap : public TObject {
public:
    // White with a zero fourth byte: every pixel of a new bitmap, and the part a resize adds.
    static constexpr std::uint32_t BlankPixel = 0x00FFFFFF;
    // The most pixels one bitmap may hold (1 GiB of pixel words). A larger size raises
    // EOutOfResources just as a failed allocation does.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }

    // Resizing keeps the pixels the old and new sizes share, anchored at the top-left corner, and
    // makes the rest white. A negative size counts as 0. When the memory cannot be had the bitmap
    // keeps its size and pixels and EOutOfResources is raised.
    void SetWidth(std::int32_t width) { SetSize(width, height_); }
    void SetHeight(std::int32_t height) { SetSize(width_, height); }
    void SetSize(std::int32_t width, std::int32_t height);
    void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }

    // Row `row` (0 = top) as Width pixel words. Raises for a row outside the image.
    std::uint32_t* ScanLine(std::int32_t row) const;
    // All rows, lent for as long as the bitmap keeps its size.
    core::ImageView View() const;
    // All rows, for a caller that is about to write every pixel: a bitmap nobody has looked at
    // yet is not made white first.
    core::ImageView ViewToOverwrite();
    // All rows, handed to `write`, which may fail: it returns true once it wrote every pixel, false
    // when it wrote none. Only a write that returned true counts, so a bitmap nobody has looked
    // at yet stays white (what any picture of it shows) when `write` returns false or throws,
    // whatever it wrote before throwing. Returns what `write` returned.
    bool Overwrite(const std::function<bool(core::ImageView)>& write);

    TCanvas& Canvas() { return canvas_; }

    // Makes `memory` the bitmap's storage when it has the bitmap's size: the pixels are copied
    // into it (a bitmap nobody has looked at yet stays white without) and the bitmap's own
    // memory is freed. Returns false, and changes nothing, otherwise.
    // A later resize moves the pixels back into memory of the bitmap's own and lets it go.
    bool AdoptCaptureMemory(std::unique_ptr<platform::CaptureMemory> memory);
    bool HoldsCaptureMemory() const { return captureMemory_ != nullptr; }

private:
    // A new bitmap is white; the white is written on the first look at the pixels, so an image
    // that is overwritten whole before anyone looks (the snapshot, the preview) is written once.
    PixelBuffer pixels_;
    // When set, the storage instead of pixels_ (which is then empty).
    std::unique_ptr<platform::CaptureMemory> captureMemory_;
    mutable bool blank_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    BitmapDC dc_{*this};
    TCanvas canvas_{&dc_};
};
