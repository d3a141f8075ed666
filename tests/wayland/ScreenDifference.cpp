/*
 * Walks both pictures row by row and words the first mismatch as a sentence. The sizes are
 * compared before any pixel, so the loops ask At only for points that lie inside both pictures.
 */
#include "ScreenDifference.h"

namespace e2e {

std::string ScreenDifference(const Picture& shown, const Picture& picture, core::Rect covered) {
    if (shown.width != picture.width || shown.height != picture.height)
        return "the screen is " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
    for (std::int32_t y = 0; y < shown.height; ++y)
        for (std::int32_t x = 0; x < shown.width; ++x)
            if (!covered.Contains(core::Point{x, y}) && shown.At(x, y) != picture.At(x, y))
                return "the screen does not show the picture at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ")";
    return {};
}

}  // namespace e2e
