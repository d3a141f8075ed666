/*
 * Runs the program under test on its own sway desktop and plays the user in front of it. Input
 * goes through one virtual device, and results come back from sway's window list, the selections
 * and screenshots. Client positions become screen positions through the window's current place, so
 * Start must have succeeded before anything aimed at the window. Since sway and the program react
 * in their own time, most reads poll against a deadline. Outside direct moves, clicks and drags,
 * the pointer is kept parked so that it disturbs screenshots little.
 */
#include "WaylandSession.h"

#include <linux/input-event-codes.h>

#include <stdexcept>
#include <thread>

#include "PickerControls.h"
#include "SelectionWait.h"

namespace e2e {

WaylandSession::WaylandSession(SwayDesktop::Options options)
    : desktop_(std::make_unique<SwayDesktop>(options)), scratch_("pixelmoth-wayland") {
    // The pointer device needs the running desktop for both its environment and its extent. With
    // the layout's size as extent, its positions are the layout's own.
    pointer_ = std::make_unique<PointerDevice>(desktop_->ClientEnvironment(), desktop_->LayoutSize());
    ParkPointer();
    WriteStandInOpener(scratch_.Path());
}

WaylandSession::~WaylandSession() {
    // Clients go before the compositor they are connected to. The members' reverse declaration
    // order would also end the program first, but this keeps the order independent of the
    // declarations.
    program_.reset();
    pointer_.reset();
    desktop_.reset();
}

core::Point WaylandSession::RestingPlace() const {
    const core::Size layout = desktop_->LayoutSize();
    // The last pixel inside the layout: (1279, 719) for a layout of 1280 x 720.
    return {layout.width - 1, layout.height - 1};
}

void WaylandSession::ParkPointer() { pointer_->MoveTo(RestingPlace()); }

core::Rect WaylandSession::RestingArea() const {
    const core::Point at = RestingPlace();
    // 16 logical pixels are 32 device pixels at scale 2. With the pointer at (1279, 719) the area
    // runs from (1247, 687) to (1280, 720), right and bottom excluded, hence the + 1.
    const std::int32_t reach = 16 * desktop_->GetOptions().scale;
    return core::Rect::FromLTRB(at.x - reach, at.y - reach, at.x + 1, at.y + 1);
}

Picture WaylandSession::AsShown(Picture picture) const {
    // The pointer must already be parked and drawn, because its pixels are taken from this
    // screenshot.
    const Picture shot = desktop_->Screenshot();
    // Where there are two outputs the pointer rests on the other one.
    const core::Rect resting = RestingArea().Intersected(core::Rect::FromSize({picture.width, picture.height}));
    for (std::int32_t y = resting.top; y < resting.bottom; ++y)
        for (std::int32_t x = resting.left; x < resting.right; ++x) picture.Set(x, y, shot.At(x, y));
    return picture;
}

void WaylandSession::Start(const Environment& extra) {
    Environment environment = WithStandInOpener(desktop_->ClientEnvironment(), scratch_.Path());
    for (const auto& [name, value] : extra) environment[name] = value;
    program_ = std::make_unique<Process>(std::vector<std::string>{PIXELMOTH_PROGRAM}, environment);
    WaitForStartedWindow(*program_, [this] { return !desktop_->FindWindows(kWindowTitle).empty(); }, kPatience);
}

int WaylandSession::Close() {
    if (!program_) return -1;
    try {
        desktop_->Command({"[con_id=" + std::to_string(Window().id) + "]", "kill"});
    } catch (const std::exception&) {
        // No window turned up within the patience, or sway did not carry out the command.
        return -1;
    }
    return program_->WaitFor(kPatience).value_or(-1);
}

SwayDesktop::WindowPlace WaylandSession::Window() const {
    // A refresh hides the window for a moment.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const auto windows = desktop_->FindWindows(kWindowTitle);
        // The list is read before the deadline is checked, so at least one look is taken however
        // slow the desktop is.
        if (!windows.empty()) return windows.front();
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the window is gone");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<SwayDesktop::WindowPlace> WaylandSession::MessageBoxes(core::Size mainWindow) const {
    std::vector<SwayDesktop::WindowPlace> found;
    for (const auto& window : desktop_->FindWindows(kWindowTitle))
        if (window.client.GetSize() != mainWindow) found.push_back(window);
    return found;
}

std::vector<SwayDesktop::WindowPlace> WaylandSession::WaitForMessageBoxes(core::Size mainWindow) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<SwayDesktop::WindowPlace> boxes;
    while ((boxes = MessageBoxes(mainWindow)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Empty if the patience ran out first.
    return boxes;
}

bool WaylandSession::CloseMessageBoxes(core::Size mainWindow) {
    for (const auto& box : MessageBoxes(mainWindow)) desktop_->Command({"[con_id=" + std::to_string(box.id) + "]", "kill"});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        const auto windows = desktop_->FindWindows(kWindowTitle);
        // Exactly one window of the right size is required. An empty list means the main window is
        // hidden for now, so the wait goes on.
        if (windows.size() == 1 && windows.front().client.GetSize() == mainWindow) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

core::Point WaylandSession::ToScreen(core::Point client) const {
    // Looked up anew for each point, so a window that moved is still hit. With the client area at
    // (100, 50), client (10, 20) becomes screen (110, 70).
    const core::Rect c = Window().client;
    return {c.left + client.x, c.top + client.y};
}

void WaylandSession::MoveTo(core::Point client) { pointer_->MoveTo(ToScreen(client)); }
void WaylandSession::MoveToScreen(core::Point screen) { pointer_->MoveTo(screen); }
void WaylandSession::Press(int button) { pointer_->Press(button); }
void WaylandSession::Release(int button) { pointer_->Release(button); }

void WaylandSession::Pick(core::Point client) {
    MoveTo(client);
    Press();
    Release();
    // Unlike Click, which leaves the pointer on the spot.
    ParkPointer();
}

void WaylandSession::Drag(core::Point from, const std::vector<core::Point>& via, core::Point to) {
    MoveTo(from);
    Press();
    // Each point is a separate move with the button held, so the program can see the path and not
    // just its ends.
    for (core::Point p : via) MoveTo(p);
    MoveTo(to);
    Release();
    ParkPointer();
}

void WaylandSession::Click(core::Point client) {
    MoveTo(client);
    Press();
    Release();
}

void WaylandSession::DoubleClick(core::Point client) {
    MoveTo(client);
    Press();
    Release();
    // The pointer stays put between the clicks, and the pause keeps them apart while staying well
    // within usual double-click times.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Press();
    Release();
}

void WaylandSession::Keys(const std::vector<int>& codes) { pointer_->Keys(codes); }

void WaylandSession::FillClipboard(const std::string& text, const std::string& selection) {
    std::vector<std::string> command{"wl-copy"};
    if (selection == "primary") command.push_back("--primary");
    command.push_back(text);
    // wl-copy stays behind to serve the selection until someone else takes it.
    Process fill(command, desktop_->ClientEnvironment(), Process::Output::Discard);
    // A timeout gives no exit code, which also compares unequal to 0 and throws.
    if (fill.WaitFor(std::chrono::seconds(10)) != 0) throw std::runtime_error("wl-copy could not take the " + selection);
    WaitUntilSelectionHolds([this, &selection] { return Clipboard(selection); }, text, selection);
}

std::string WaylandSession::Clipboard(const std::string& selection) const {
    // Without -n, wl-paste may append a newline, and the text would no longer equal what was
    // copied.
    std::vector<std::string> command{"wl-paste", "-n"};
    if (selection == "primary") command.push_back("--primary");
    return RunCommand(command, desktop_->ClientEnvironment(), std::chrono::seconds(5)).output;
}

std::string WaylandSession::CopyWithKeys() {
    // The placeholder tells a fresh copy from what the clipboard held before.
    const std::string placeholder = "(nothing copied)";
    FillClipboard(placeholder);
    Keys({KEY_LEFTCTRL, KEY_A});
    Keys({KEY_LEFTCTRL, KEY_C});
    return ReadNewSelection([this] { return Clipboard(); }, placeholder, "clipboard");
}

std::string WaylandSession::Readout() {
    const std::string placeholder = "(nothing selected)";
    FillClipboard(placeholder, "primary");
    // The pointer selects the box's text from its left end to its right, as a hand does; the
    // program makes the selection the primary selection.
    MoveTo({kEditBox.left + 2, kEditCentre.y});
    Press();
    MoveTo({kEditCentre.x, kEditCentre.y});
    MoveTo({kEditBox.right - 2, kEditCentre.y});
    Release();
    ParkPointer();
    return ReadNewSelection([this] { return Clipboard("primary"); }, placeholder, "primary selection");
}

std::string WaylandSession::WaitForScreen(
    const std::function<std::string(const Picture&, core::Point clientOrigin)>& check, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const std::string complaint = check(desktop_->Screenshot(), Window().client.TopLeft());
        // The check comes before the deadline, so it runs at least once even with no patience.
        if (complaint.empty() || std::chrono::steady_clock::now() > deadline) return complaint;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string WaylandSession::WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin,
                                               std::chrono::milliseconds patience) {
    // Built once, as the expected picture does not change between screenshots; only the window's
    // origin is read anew.
    const Picture area = expected.PictureArea(zoomOrigin);
    return WaitForScreen([&](const Picture& shot, core::Point origin) {
        return CompareArea(shot, origin, area, expected.Area());
    }, patience);
}

}  // namespace e2e
