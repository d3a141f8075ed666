/*
 * Runs fontconfig's FcInit on a thread joined at destruction, since destroying a joinable
 * std::thread terminates the process.
 */
#include "platform/qt/common/EarlyFontSetup.h"

#include <fontconfig/fontconfig.h>

namespace qtdesktop {

EarlyFontSetup::EarlyFontSetup() : thread_([] { FcInit(); }) {}

EarlyFontSetup::~EarlyFontSetup() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qtdesktop
