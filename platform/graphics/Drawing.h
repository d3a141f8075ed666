#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "core/PixelWord.h"
#include "platform/graphics/FourthByte.h"

// The layer's drawing primitives on 32-bit images in memory. Every backend shows the pixels these
// write, so they are exact and identical everywhere.
//
// Shared rules:
// - Rectangles are right/bottom exclusive. A rectangle whose right <= left or bottom <= top is
//   empty and draws nothing; an inverted rectangle is not mirrored.
// - Nothing is written outside the destination image or outside `clip` (destination coordinates).
// - Each function returns the smallest rectangle holding every pixel it wrote (empty when it wrote
//   none), so a window context can present exactly that.
namespace platform {

// Stretching block copy of `sourceRect` of `source` onto `destinationRect` of `destination`.
// Destination column x takes source column
//     sourceRect.left + (x - destinationRect.left) * sourceWidth / destinationWidth   (floor),
// rows likewise: pixel for pixel when the sizes agree, otherwise nearest neighbour keeping the
// order, repeating columns and rows when enlarging and dropping them when reducing, never
// blending. Destination pixels whose source pixel lies outside `source` keep their value.
// Source and destination may share memory; the result is then as if the source had been read
// completely before the first write. With FourthByte::Opaque every written pixel's fourth byte is
// 0xFF, whatever the source's holds.
core::Rect StretchCopy(core::ImageView destination, core::Rect destinationRect, core::ImageView source,
                       core::Rect sourceRect, core::Rect clip, FourthByte fourth = FourthByte::AsGiven);

core::Rect FillRect(core::ImageView destination, core::Rect rect, core::PixelWord pixel, core::Rect clip);

// A border one pixel wide along the inside of `rect`: column left, column right - 1, row top and
// row bottom - 1, each over the rectangle's full extent.
core::Rect FrameRect(core::ImageView destination, core::Rect rect, core::PixelWord pixel, core::Rect clip);

// An outline `outlineWidth` pixels thick along the inside of `rect` (one pixel: the same pixels as
// FrameRect) and the rest of `rect` filled with `interior`. Widths below 1 count as 1.
core::Rect Rectangle(core::ImageView destination, core::Rect rect, core::PixelWord outline, core::PixelWord interior,
                     core::Rect clip, std::int32_t outlineWidth = 1);

// The colour value of pixel `p`, whatever its fourth byte holds; the failure value when `p` lies
// outside the image.
core::ColorValue ReadColor(core::ImageView image, core::Point p);

}  // namespace platform
