#pragma once

#include <string>

#include "Picture.h"
#include "core/Geometry.h"

namespace e2e {

// Why a screenshot `shown` is not `picture` outside `covered`: its size, or the first pixel that
// differs. Empty when the screen shows the picture.
std::string ScreenDifference(const Picture& shown, const Picture& picture, core::Rect covered);

}  // namespace e2e
