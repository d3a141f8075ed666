/*
 * Chooses a window's first position by testing whether its top-left corner area fits the display.
 */
#include "platform/components/UsablePlacement.h"

#include <algorithm>

namespace platform {

core::Point UsableTopLeft(core::Rect outer, core::Size display) {
    // A 120 by 300 window needs 120 by 100 pixels on the display.
    const core::Size corner{std::min(outer.Width(), kUsableCorner.width), std::min(outer.Height(), kUsableCorner.height)};
    const core::Rect needed = core::Rect::FromPointSize(outer.TopLeft(), corner);
    if (core::Rect::FromSize(display).Contains(needed)) return outer.TopLeft();
    return {0, 0};
}

}  // namespace platform
