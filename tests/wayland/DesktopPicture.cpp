/*
 * Writes a test picture as a PNG and examines screenshots pixel by pixel. The functions share no
 * state, and both searches go row by row from the top, so they report the topmost match and,
 * within its row, the leftmost.
 */
#include "DesktopPicture.h"

#include <QImage>

#include <stdexcept>

namespace e2e {

void WritePictureFile(const Picture& picture, const std::string& file) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x) image.setPixel(x, y, 0xFF000000u | picture.At(x, y));
    if (!image.save(QString::fromStdString(file), "PNG")) throw std::runtime_error("cannot write " + file);
}

std::string ScreenDifference(const Picture& shown, const Picture& picture, core::Rect covered) {
    // Compared first, so that the loops below can use one pair of bounds for both pictures.
    if (shown.width != picture.width || shown.height != picture.height)
        return "the screen is " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
    for (std::int32_t y = 0; y < shown.height; ++y)
        for (std::int32_t x = 0; x < shown.width; ++x)
            if (!covered.Contains(core::Point{x, y}) && shown.At(x, y) != picture.At(x, y))
                return "the screen does not show the picture at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ")";
    return {};
}

std::optional<core::Point> FindProgramWindow(const Picture& shot, std::int32_t width) {
    constexpr std::uint32_t kWindowColour = 0xF0F0F0;
    for (std::int32_t y = 0; y < shot.height; ++y) {
        // Starting again on each row keeps a run from continuing across the screen's edge.
        std::int32_t run = 0;
        for (std::int32_t x = 0; x < shot.width; ++x) {
            run = shot.At(x, y) == kWindowColour ? run + 1 : 0;
            // x is the run's last pixel: with width 607, a run from 100 is complete at 706, and
            // 706 + 1 - 607 = 100.
            if (run == width) return core::Point{x + 1 - width, y};
        }
    }
    return std::nullopt;
}

}  // namespace e2e
