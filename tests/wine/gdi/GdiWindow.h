#pragma once

#include <cstdint>

#include "core/Geometry.h"

namespace gdicheck {

// GetPixel at client point `p` of the window's own device context (GetDC).
std::uint32_t ReadWindowWithGdi(std::uintptr_t window, core::Point p);
// The client size the system reports.
core::Size SystemClientSize(std::uintptr_t window);
// Handles the messages waiting for this thread, so that windows get painted.
void HandleMessages();
// Whether the system is Wine rather than Windows.
bool RunsUnderWine();

}  // namespace gdicheck
