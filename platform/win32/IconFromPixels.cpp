/*
 * Builds a Windows icon from 32-bit pixel words by making a colour bitmap with alpha and a one-bit
 * mask, then joining them. Failure at any stage gives a null icon.
 */
#include "platform/win32/IconFromPixels.h"

#include <algorithm>

namespace win32desktop {

namespace {

constexpr int kSide = 32;
constexpr std::size_t kMaskStride = 4;  // 32 bits per row, already a multiple of four bytes

}  // namespace

HICON IconFromPixels(const std::vector<std::uint32_t>& pixels) {
    // Exactly 1024 words are accepted, so the copy and the mask loop below stay within bounds.
    if (pixels.size() != static_cast<std::size_t>(kSide * kSide)) return nullptr;

    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = kSide;
    header.bV5Height = -kSide;  // top-down, like the pixels
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    if (colour == nullptr) return nullptr;
    // Rows of 32-bit pixels need no padding, so one straight copy fills the bitmap.
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));

    // The mask still decides transparency where the system draws without alpha.
    std::vector<std::uint8_t> maskBits(kMaskStride * kSide, 0);
    // A set bit means transparent, with the leftmost pixel in the highest bit. Pixel x = 10, y = 1
    // lands in byte 1 * 4 + 10 / 8 = 5, as bit 0x80 >> 2 = 0x20. Only a fourth byte of exactly 0
    // sets it.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if ((pixels[static_cast<std::size_t>(y * kSide + x)] >> 24) == 0)
                maskBits[static_cast<std::size_t>(y) * kMaskStride + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(kSide, kSide, 1, 1, maskBits.data());

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    DeleteObject(colour);
    if (mask != nullptr) DeleteObject(mask);
    return icon;
}

}  // namespace win32desktop
