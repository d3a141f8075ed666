#pragma once

#include <optional>
#include <string>

#include "Picture.h"
#include "core/Geometry.h"

namespace e2e {

// The picture a Wayland desktop shows under the windows: written as a file its compositor or a
// window of ours shows, then compared with what the screen shows.

// Writes `picture` as a PNG file; throws when it cannot.
void WritePictureFile(const Picture& picture, const std::string& file);

// Why a screenshot `shown` is not `picture` outside `covered`: its size, or the first pixel that
// differs. Empty when the screen shows the picture.
std::string ScreenDifference(const Picture& shown, const Picture& picture, core::Rect covered);

// Where a Wayland window of the program, `width` pixels wide, lies on `shot`: the top-left of the
// one run of the window's colour as wide as the window, its top band, on a screen whose picture
// has no such run. Nothing while there is none.
std::optional<core::Point> FindProgramWindow(const Picture& shot, std::int32_t width);

}  // namespace e2e
