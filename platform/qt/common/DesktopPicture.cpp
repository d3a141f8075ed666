/*
 * Cuts the primary output's area out of a desktop picture, works out how large that part is on the
 * library's primary screen, and hands both to CopyScaled.
 */
#include "platform/qt/common/DesktopPicture.h"

#include <QImage>

#include "platform/qt/common/PrimaryScreen.h"
#include "platform/qt/common/ScaledCopy.h"

namespace qtdesktop {

bool CopyPrimaryOutput(const QImage& picture, core::Rect primaryInPicture, core::ImageView destination, Desktop desktop) {
    const core::Rect whole = core::Rect::FromSize({picture.width(), picture.height()});
    // A picture a pixel short of the output (rounding at fractional scales) still counts.
    const core::Rect source = primaryInPicture.Intersected(whole);
    // Losing pixels at the right or bottom is tolerated; a moved top-left corner would shift the
    // whole snapshot.
    if (source.IsEmpty() || source.TopLeft() != primaryInPicture.TopLeft()) return false;
    core::Size screen = PrimaryScreenRect(desktop).GetSize();
    if (screen.width <= 0 || screen.height <= 0) screen = primaryInPicture.GetSize();
    // Shrinks the target by what clipping cut off, so the scale holds: screen width 1920 with 3839
    // of 3840 pixels present gives 1920 * 3839 / 3840 = 1919.
    const core::Size scaled{
        static_cast<std::int32_t>(static_cast<std::int64_t>(screen.width) * source.Width() / primaryInPicture.Width()),
        static_cast<std::int32_t>(static_cast<std::int64_t>(screen.height) * source.Height() / primaryInPicture.Height())};
    const std::ptrdiff_t stride = picture.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
    const auto* top = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(source.top)) + source.left;
    CopyScaled({top, stride, source.GetSize()}, scaled, destination);
    return true;
}

}  // namespace qtdesktop
