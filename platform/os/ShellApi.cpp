/*
 * Carries the shell's open call to the backend: null strings become empty ones on the way in, and
 * the backend's result becomes a shell number on the way out.
 */
#include "platform/os/ShellApi.h"

#include <string>

namespace {

// A std::string must not be built from a null pointer, so null is caught first.
std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

std::intptr_t ShellExecuteResult(platform::ShellOpenResult result) {
    switch (result) {
        case platform::ShellOpenResult::Started: return kShellExecuteStarted;
        case platform::ShellOpenResult::FileNotFound: return kShellExecuteFileNotFound;
        case platform::ShellOpenResult::NoAssociation: return kShellExecuteNoAssociation;
        case platform::ShellOpenResult::Failed: break;
    }
    // Failed, or a value outside the enum, ends here.
    return kShellExecuteFailed;
}

std::intptr_t ShellExecuteA(platform::WindowId parent, const char* operation, const char* file, const char* parameters,
                            const char* directory, int showCommand) {
    return ShellExecuteResult(platform::CurrentBackend().ShellOpen(parent, TextOf(operation), TextOf(file),
                                                                   TextOf(parameters), TextOf(directory), showCommand));
}
