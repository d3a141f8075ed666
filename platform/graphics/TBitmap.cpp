/*
 * Keeps a bitmap's pixels in one of two storages, its own buffer or adopted capture memory, and
 * puts off writing the initial white until someone looks. The blank_ flag carries that debt: View
 * pays it by filling the storage, while resizing, adopting and overwriting pass it on or cancel it
 * without a fill. Code that reaches the storage without View has to settle the flag itself.
 */
#include "platform/graphics/TBitmap.h"

#include "platform/graphics/ScreenCaptureTarget.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

[[noreturn]] void RaiseOutOfMemory(std::int32_t width, std::int32_t height) {
    throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels");
}

}  // namespace

// The capture target is held as a plain pointer, so it must be cleared before this object goes.
TBitmap::~TBitmap() { platform::ForgetScreenCaptureTarget(*this); }

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;

    const std::int64_t count = std::int64_t{width} * height;
    if (count > MaxPixels) RaiseOutOfMemory(width, height);
    PixelBuffer pixels;
    if (count > 0) {
        try {
            pixels = PixelBuffer(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            RaiseOutOfMemory(width, height);
        }
    }

    // A bitmap still all white stays so without writing anything; otherwise the shared part is
    // kept and the rest made white.
    const bool blank = blank_ || width_ == 0 || height_ == 0;
    if (!blank && count > 0) {
        std::fill_n(pixels.Data(), count, BlankPixel);
        const core::ImageView from = View();
        const core::ImageView to(pixels.Data(), width, height, core::RowOrder::BottomUp);
        const std::int32_t keptColumns = std::min(from.Width(), to.Width());
        const std::int32_t keptRows = std::min(from.Height(), to.Height());
        for (std::int32_t y = 0; y < keptRows; ++y) {
            std::memcpy(to.Row(y), from.Row(y), static_cast<std::size_t>(keptColumns) * sizeof(std::uint32_t));
        }
    }

    // Nothing in the bitmap changes before this point, so a failed allocation leaves it intact.
    // The old storage must also live until here, because `from` points into it.
    pixels_ = std::move(pixels);
    captureMemory_.reset();
    width_ = width;
    height_ = height;
    // Without pixels no white is owed; a bitmap of width 100 and height 0 becomes blank once a
    // height is set.
    blank_ = count > 0 && blank;
}

std::uint32_t* TBitmap::ScanLine(std::int32_t row) const {
    const core::ImageView view = View();
    if (view.IsEmpty() || row < 0 || row >= view.Height()) {
        throw Exception("Scan line index out of range");
    }
    return view.Row(row);
}

core::ImageView TBitmap::View() const {
    const core::ImageView view = captureMemory_ ? captureMemory_->Pixels()
                                                : core::ImageView(pixels_.Data(), width_, height_, core::RowOrder::BottomUp);
    if (blank_) {
        for (std::int32_t y = 0; y < view.Height(); ++y) std::fill_n(view.Row(y), view.Width(), BlankPixel);
        blank_ = false;
    }
    return view;
}

core::ImageView TBitmap::ViewToOverwrite() {
    blank_ = false;
    return View();
}

bool TBitmap::Overwrite(const std::function<bool(core::ImageView)>& write) {
    // Not taken through View, which would write the white and clear the flag before `write` has
    // succeeded.
    const core::ImageView view = captureMemory_ ? captureMemory_->Pixels()
                                                : core::ImageView(pixels_.Data(), width_, height_, core::RowOrder::BottomUp);
    if (!write(view)) return false;
    blank_ = false;
    return true;
}

bool TBitmap::AdoptCaptureMemory(std::unique_ptr<platform::CaptureMemory> memory) {
    if (!memory) return false;
    const core::ImageView to = memory->Pixels();
    if (to.IsEmpty() || to.Width() != width_ || to.Height() != height_) return false;
    // A bitmap still all white stays so, written on the first look as before.
    if (!blank_) {
        const core::ImageView from = View();
        for (std::int32_t y = 0; y < height_; ++y) {
            std::memcpy(to.Row(y), from.Row(y), static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
        }
    }
    // Comes after the copy, since `from` may view the storage that is replaced here.
    captureMemory_ = std::move(memory);
    pixels_ = PixelBuffer();
    return true;
}
