#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32desktop {

// A system icon of the 32 x 32 top-down pixel words the library decodes from a form's icon, the
// fourth byte 0xFF where opaque and 0 where transparent. Null for an empty picture. The caller
// destroys it with DestroyIcon.
HICON IconFromPixels(const std::vector<std::uint32_t>& pixels);

}  // namespace win32desktop
