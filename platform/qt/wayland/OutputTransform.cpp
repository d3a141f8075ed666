/*
 * Turns wl_output's transform number into the enum, then maps a buffer's size and its pixels to
 * the picture the user sees. Both mappings must agree: a quarter turn swaps width and height in
 * the size just as it swaps x and y in the pixel.
 */
#include "platform/qt/wayland/OutputTransform.h"

namespace qtdesktop::wayland {

OutputTransform ToOutputTransform(std::int32_t wire) {
    // Checked before the cast, so the result is one of the eight named values.
    if (wire < 0 || wire > static_cast<std::int32_t>(OutputTransform::Flipped270)) return OutputTransform::Normal;
    return static_cast<OutputTransform>(wire);
}

core::Size PictureSize(core::Size buffer, OutputTransform transform) {
    switch (transform) {
        case OutputTransform::Turned90:
        case OutputTransform::Turned270:
        case OutputTransform::Flipped90:
        case OutputTransform::Flipped270: return {buffer.height, buffer.width};
        default: return buffer;
    }
}

// Expects a pixel inside the buffer. In a 4x3 buffer turned by 90, pixel (0, 0) goes to (2, 0) of
// the 3x4 picture.
core::Point PicturePixel(core::Point pixel, core::Size buffer, OutputTransform transform) {
    const std::int32_t x = pixel.x;
    const std::int32_t y = pixel.y;
    const std::int32_t lastColumn = buffer.width - 1;
    const std::int32_t lastRow = buffer.height - 1;
    switch (transform) {
        case OutputTransform::Normal: return {x, y};
        case OutputTransform::Turned90: return {lastRow - y, x};
        case OutputTransform::Turned180: return {lastColumn - x, lastRow - y};
        case OutputTransform::Turned270: return {y, lastColumn - x};
        case OutputTransform::Flipped: return {lastColumn - x, y};
        case OutputTransform::Flipped90: return {y, x};
        case OutputTransform::Flipped180: return {x, lastRow - y};
        case OutputTransform::Flipped270: return {lastRow - y, lastColumn - x};
    }
    return {x, y};
}

}  // namespace qtdesktop::wayland
