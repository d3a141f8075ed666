/*
 * Holds a Wayland connection of its own and learns from it the current mode of the primary output,
 * which becomes a picture size by way of the output's transform. Registry events fill the list of
 * outputs in Globals, and the listeners write position, mode and transform into each Output
 * through a raw pointer. The round trips in PrimaryPictureSize dispatch these events, so an object
 * fresh from Connect knows no outputs until that is called.
 */
#include "platform/qt/wayland/OutputModes.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/qt/wayland/OutputTransform.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace qtdesktop::wayland {

namespace {
// The highest versions asked for. Announce binds the lower of these and the compositor's offer, as
// binding above the offer is a protocol error.
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kLayoutVersion = 2;
}  // namespace

// The listeners keep this record's address as their user data, so it must not move: the list holds
// it by unique_ptr and may grow freely. Its destructor ends both protocol objects, the layout one
// first since it was made from the output.
struct OutputModes::Output {
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* layout = nullptr;
    // Empty until its event arrives, so an output not yet placed does not pass for one at (0, 0).
    std::optional<core::Point> position;
    std::optional<core::Size> mode;
    OutputTransform transform = OutputTransform::Normal;
    ~Output() {
        if (layout != nullptr) zxdg_output_v1_destroy(layout);
        if (output != nullptr) wl_output_destroy(output);
    }
};

struct OutputModes::Globals {
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* layout = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    OutputModes* owner = nullptr;
};

namespace {

void LayoutPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    static_cast<OutputModes::Output*>(data)->position = core::Point{x, y};
}
// Events of no interest still need a function, because libwayland aborts when an event arrives for
// a null listener entry.
void LayoutSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void LayoutDone(void*, zxdg_output_v1*) {}
void LayoutName(void*, zxdg_output_v1*, const char*) {}
void LayoutDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kLayoutListener{LayoutPosition, LayoutSize, LayoutDone, LayoutName, LayoutDescription};

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                    const char*, std::int32_t transform) {
    static_cast<OutputModes::Output*>(data)->transform = ToOutputTransform(transform);
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    // An output may list several modes; the one flagged current counts, and a later change
    // overwrites it.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) static_cast<OutputModes::Output*>(data)->mode = core::Size{width, height};
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output*, std::int32_t) {}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName, OutputDescription};

}  // namespace

struct OutputModesRegistry {
    static void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version) {
        auto* globals = static_cast<OutputModes::Globals*>(data);
        if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && globals->layout == nullptr) {
            globals->layout = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, kLayoutVersion)));
            // The layout manager and the outputs may be announced in either order, so both
            // branches call WatchLayout and whichever comes later completes the pairing.
            globals->owner->WatchLayout();
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<OutputModes::Output>();
            output->name = name;
            output->output =
                static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
            wl_output_add_listener(output->output, &kOutputListener, output.get());
            globals->outputs.push_back(std::move(output));
            globals->owner->WatchLayout();
        }
    }
    static void Withdraw(void* data, wl_registry*, std::uint32_t name) {
        // Erasing the record destroys its protocol objects too, so no later event reaches freed
        // memory. The name of some other kind of global matches nothing here.
        std::erase_if(static_cast<OutputModes::Globals*>(data)->outputs, [name](const auto& o) { return o->name == name; });
    }
};

namespace {
const wl_registry_listener kRegistryListener{OutputModesRegistry::Announce, OutputModesRegistry::Withdraw};
}  // namespace

std::unique_ptr<OutputModes> OutputModes::Connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    return std::unique_ptr<OutputModes>(new OutputModes(display));
}

OutputModes::OutputModes(wl_display* display) : display_(display), globals_(std::make_unique<Globals>()) {
    globals_->owner = this;
    globals_->registry = wl_display_get_registry(display_);
    wl_registry_add_listener(globals_->registry, &kRegistryListener, globals_.get());
}

OutputModes::~OutputModes() {
    // Every protocol object has to go while the connection is still open, so the disconnect comes
    // last.
    globals_->outputs.clear();
    if (globals_->layout != nullptr) zxdg_output_manager_v1_destroy(globals_->layout);
    if (globals_->registry != nullptr) wl_registry_destroy(globals_->registry);
    wl_display_disconnect(display_);
}

void OutputModes::WatchLayout() {
    if (globals_->layout == nullptr) return;
    for (auto& output : globals_->outputs) {
        // Makes repeated calls harmless: an output gets one layout object and one listener however
        // often this runs.
        if (output->layout != nullptr) continue;
        output->layout = zxdg_output_manager_v1_get_xdg_output(globals_->layout, output->output);
        zxdg_output_v1_add_listener(output->layout, &kLayoutListener, output.get());
    }
}

// Blocks until the compositor has answered both round trips. The result is empty when the
// connection fails, no output exists or the chosen one has sent no current mode.
std::optional<core::Size> OutputModes::PrimaryPictureSize() {
    // Each round trip brings what changed since the last (a new mode, scale or layout); the first
    // two announce the globals and then what each output is.
    for (int trip = 0; trip < 2; ++trip)
        if (wl_display_roundtrip(display_) < 0) return std::nullopt;
    const auto& outputs = globals_->outputs;
    if (outputs.empty()) return std::nullopt;
    // With outputs at (1920, 0) and (0, 0) the second is taken; with none at (0, 0) the first
    // announced stays.
    const Output* primary = outputs.front().get();
    for (const auto& output : outputs)
        if (output->position == core::Point{0, 0}) {
            primary = output.get();
            break;
        }
    if (!primary->mode) return std::nullopt;
    // The mode is the size before the transform: 1920 x 1080 turned by 90 degrees shows a picture
    // of 1080 x 1920.
    return PictureSize(*primary->mode, primary->transform);
}

}  // namespace qtdesktop::wayland
