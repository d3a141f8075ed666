/*
 * Runs the picker in a session on a private X server and builds the tables of such desktops that
 * parameterised cases run on. A table row holds a name and a factory, so a desktop comes into
 * being when its factory is called, not when the table is built.
 */
#include "XvfbDesktop.h"

namespace e2e {

XvfbDesktop::XvfbDesktop(PrivateDesktop::Options options, std::string program)
    : options_(options), program_(std::move(program)), session_(options) {}

Picture XvfbDesktop::ShowPicture(const Picture& picture) {
    session_.Desktop().SetRootPicture(picture, session_.Scratch());
    return picture;
}

// Reads startPatience_ at the time of the call, so a derived desktop can change it after
// construction.
void XvfbDesktop::StartProgram() { session_.Start(startPatience_, program_); }

std::vector<DesktopCase> XvfbDesktops() {
    struct Row {
        const char* name;
        core::Size size;
        WindowManager manager;
    };
    const Row rows[] = {
        {"Plain1024x768", {1024, 768}, WindowManager::Plain},
        {"Openbox1024x768", {1024, 768}, WindowManager::Openbox},
        {"Plain1000x700", {1000, 700}, WindowManager::Plain},
        {"Openbox1000x700", {1000, 700}, WindowManager::Openbox},
    };
    std::vector<DesktopCase> cases;
    // The factory copies `row`, because it outlives both the loop and the local array.
    for (const Row& row : rows)
        cases.push_back({row.name, [row] {
                             return std::make_unique<XvfbDesktop>(PrivateDesktop::Options{row.size, 24, row.manager});
                         }});
    return cases;
}

std::vector<DesktopCase> XvfbWindowManagerDesktops(core::Size size) {
    std::vector<DesktopCase> cases;
    for (const WindowManager manager : {WindowManager::Plain, WindowManager::Openbox, WindowManager::Twm, WindowManager::Icewm,
                                        WindowManager::Fluxbox, WindowManager::Metacity, WindowManager::Xfwm4})
        cases.push_back({WindowManagerName(manager), [=] {
                             // `size` and `manager` are captured by value, as the factory runs
                             // after this function has returned.
                             return std::make_unique<XvfbDesktop>(PrivateDesktop::Options{size, 24, manager});
                         }});
    return cases;
}

}  // namespace e2e
