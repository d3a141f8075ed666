/*
 * Shows a picture through the session, keeping its resting area out of the comparison, and lists
 * the sway set-ups as factories, so a desktop starts only when its factory is called.
 */
#include "SwayPickerDesktop.h"

namespace e2e {

Picture SwayPickerDesktop::ShowPicture(const Picture& picture) {
    session_.Desktop().SetPicture(picture, session_.RestingArea());
    return session_.AsShown(picture);
}

std::vector<DesktopCase> SwayDesktops() {
    auto sway = [](core::Size mode, int scale) {
        return [=] { return std::make_unique<SwayPickerDesktop>(SwayDesktop::Options{.mode = mode, .scale = scale}); };
    };
    return {
        {"Scale1At1024x768", sway({1024, 768}, 1)},
        {"Scale2At2048x1536", sway({2048, 1536}, 2)},
    };
}

}  // namespace e2e
