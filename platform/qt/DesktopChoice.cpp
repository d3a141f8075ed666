#include "platform/qt/DesktopChoice.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <string>
#include <vector>

#include "platform/qt/wayland/WaylandDisplayCheck.h"
#include "platform/qt/x11/DisplayCheck.h"

namespace qtdesktop {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

bool IsWayland(const std::string& platform) { return platform.rfind("wayland", 0) == 0; }

// Why the display a platform of the toolkit would open cannot serve the picker; nothing where it
// can, or where the platform is neither Wayland nor X11 and so cannot be checked here.
std::optional<std::string> Problem(const std::string& platformWithOptions) {
    // The toolkit's options follow the platform's name after a colon.
    const std::string platform = platformWithOptions.substr(0, platformWithOptions.find(':'));
    if (IsWayland(platform)) return wayland::WaylandDisplayProblem();
    if (platform == "xcb") return X11DisplayProblem();
    return std::nullopt;
}

}  // namespace

void ChooseToolkitPlatform() {
    std::vector<std::string> platforms;
    for (const std::string& platform : Split(qEnvironmentVariable("QT_QPA_PLATFORM").toStdString(), ';'))
        if (!platform.empty()) platforms.push_back(platform);
    // A Wayland session gets a Wayland program, which captures through the compositor; X11
    // (through XWayland there) is the fallback where the wayland platform cannot start.
    if (platforms.empty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms.push_back("wayland");
        platforms.push_back("xcb");
    }
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < platforms.size(); ++i) {
        if (std::optional<std::string> problem = Problem(platforms[i])) {
            problems.push_back(*problem);
            continue;
        }
        const std::vector<std::string> rest(platforms.begin() + static_cast<std::ptrdiff_t>(i), platforms.end());
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(Join(rest, ";")));
        return;
    }
    throw DisplayUnavailable(Join(problems, "; "));
}

Desktop DesktopInUse() {
    const QString platform = QGuiApplication::platformName();
    if (IsWayland(platform.toStdString())) return Desktop::Wayland;
    if (platform != QLatin1String("xcb")) return Desktop::Other;
    // XWayland names its one RandR output after itself; its root window reads black.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->name().startsWith(QLatin1String("XWAYLAND")) ? Desktop::XWayland : Desktop::X11;
}

}  // namespace qtdesktop
