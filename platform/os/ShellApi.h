#pragma once

#include <cstdint>

#include "platform/backend/Backend.h"

// The shell's "open a document" call, as a program makes it.

// Show commands a program may ask the opened program's window for.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// What ShellExecuteA reports: any value above 32 means success.
inline constexpr std::intptr_t kShellExecuteStarted = 42;
inline constexpr std::intptr_t kShellExecuteFailed = 0;  // nothing could be started
inline constexpr std::intptr_t kShellExecuteFileNotFound = 2;
inline constexpr std::intptr_t kShellExecuteNoAssociation = 31;

// The backend's answer in the shell call's terms.
std::intptr_t ShellExecuteResult(platform::ShellOpenResult result);

// Hands `file` to the desktop's opener for `operation` ("OPEN"), with `parent` as the owner of
// any window the shell shows. `file` reaches the opener as one argument, never through a command
// interpreter, so no text in it can run anything else. A null pointer counts as an empty string.
// Returns the shell's customary value: greater than 32 when the opener took the file, otherwise
// one of the small error numbers below.
std::intptr_t ShellExecuteA(platform::WindowId parent, const char* operation, const char* file, const char* parameters,
                            const char* directory, int showCommand);
