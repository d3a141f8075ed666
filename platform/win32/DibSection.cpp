/*
 * Gives GDI and ordinary code access to the same pixels. The constructor creates the bitmap,
 * selects it into a memory device context and wraps the pixel pointer in a view; the destructor
 * takes this apart in reverse.
 */
#include "platform/win32/DibSection.h"

#include <stdexcept>
#include <string>

namespace win32desktop {

DibSection::DibSection(core::Size size, core::RowOrder order) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width;
    // A negative height asks for the top row first in memory.
    info.bmiHeader.biHeight = order == core::RowOrder::TopDown ? -size.height : size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr)
        throw std::runtime_error("Not enough memory for an image of " + std::to_string(size.width) + " x " +
                                 std::to_string(size.height) + " pixels");
    dc_ = CreateCompatibleDC(nullptr);
    previousBitmap_ = SelectObject(dc_, bitmap_);
    // The view only borrows the bitmap's memory, so copies of it must not be used after this
    // object is gone.
    view_ = core::ImageView(static_cast<std::uint32_t*>(bits), size.width, size.height, order);
}

DibSection::~DibSection() {
    if (dc_ != nullptr) {
        // GDI does not delete a bitmap that is still selected into a device context, so the
        // earlier one goes back first.
        SelectObject(dc_, previousBitmap_);
        DeleteDC(dc_);
    }
    DeleteObject(bitmap_);
}

}  // namespace win32desktop
