/*
 * Finds a raw data resource in the running program's own file and copies it into a string.
 */
#include "platform/win32/ResourceText.h"

#include <windows.h>

#include <stdexcept>

namespace win32desktop {

std::string ResourceText(const char* name) {
    const HMODULE program = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(program, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    const HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) throw std::runtime_error(std::string("Resource ") + name + " not found");
    // The size is passed explicitly because resource data need not end in a zero and may contain
    // some.
    return std::string(static_cast<const char*>(bytes), SizeofResource(program, found));
}

}  // namespace win32desktop
