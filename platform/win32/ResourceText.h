#pragma once

#include <string>

namespace win32desktop {

// The bytes of the RCDATA resource `name` of the program file, as text. Throws when the program
// file carries no such resource.
std::string ResourceText(const char* name);

}  // namespace win32desktop
