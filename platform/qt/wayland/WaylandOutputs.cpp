/*
 * Keeps a list of the compositor's outputs up to date from the events of a private connection and
 * answers which one is primary and how large its picture is. Registry announcements create and
 * remove the entries, and the listeners on each output fill in its position, transform and mode.
 * Those events are taken in during round trips, so what is known is as fresh as the last one.
 * Globals other than outputs and the layout manager are noted for binding on request.
 */
#include "platform/qt/wayland/WaylandOutputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace qtdesktop::wayland {

namespace {
// The newest versions whose requests and events this code knows.
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kLayoutVersion = 2;
}  // namespace

// The listener's user data: it leads the static callbacks back to the owner and holds the proxies
// the destructor has to release.
struct WaylandOutputs::Registry {
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* layout = nullptr;
    WaylandOutputs* owner = nullptr;
};

// The layout object was made from the output, so it goes first. Either may still be null.
WaylandOutputs::Output::~Output() {
    if (layout != nullptr) zxdg_output_v1_destroy(layout);
    if (output != nullptr) wl_output_destroy(output);
}

namespace {

using Output = WaylandOutputs::Output;

void LayoutPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    static_cast<Output*>(data)->position = core::Point{x, y};
}
void LayoutSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void LayoutDone(void*, zxdg_output_v1*) {}
void LayoutName(void*, zxdg_output_v1*, const char*) {}
void LayoutDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kLayoutListener{LayoutPosition, LayoutSize, LayoutDone, LayoutName, LayoutDescription};

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                    const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = ToOutputTransform(transform);
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    // A compositor may announce several modes; those without the current flag are skipped, so the
    // size kept is the one in use.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) static_cast<Output*>(data)->mode = core::Size{width, height};
}
// The remaining events are ignored, but each needs a handler, because libwayland aborts on an
// event whose listener entry is null.
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output*, std::int32_t) {}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName, OutputDescription};

}  // namespace

// The registry's announcements; outputs may come and go while the program runs.
struct WaylandOutputs::Events {
    static void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version) {
        auto* state = static_cast<Registry*>(data);
        WaylandOutputs& owner = *state->owner;
        if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && state->layout == nullptr) {
            state->layout = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, kLayoutVersion)));
            // Outputs announced before the layout manager are caught up here; those announced
            // after it are handled in the branch below. The order of the globals therefore does
            // not matter.
            owner.WatchLayout();
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Output>();
            output->name = name;
            output->output =
                static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
            // The listener keeps the raw pointer. It stays good when the vector grows, because the
            // entries are held by unique_ptr and only the owning pointers move.
            wl_output_add_listener(output->output, &kOutputListener, output.get());
            owner.outputs_.push_back(std::move(output));
            owner.WatchLayout();
        } else {
            owner.globals_.push_back({name, interface, version});
        }
    }
    // Only the name is given, so both lists are searched. Erasing an output destroys its proxies
    // too, and with them the listeners that point at it.
    static void Withdraw(void* data, wl_registry*, std::uint32_t name) {
        WaylandOutputs& owner = *static_cast<Registry*>(data)->owner;
        std::erase_if(owner.outputs_, [name](const auto& o) { return o->name == name; });
        std::erase_if(owner.globals_, [name](const Global& g) { return g.name == name; });
    }
};

namespace {
const wl_registry_listener kRegistryListener{WaylandOutputs::Events::Announce, WaylandOutputs::Events::Withdraw};
}  // namespace

std::unique_ptr<WaylandOutputs> WaylandOutputs::Connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    // Owned from here on, so a failed round trip also disconnects the display. The outputs are
    // bound while the first trip's events are dispatched, and their own events can come only with
    // the next.
    std::unique_ptr<WaylandOutputs> outputs(new WaylandOutputs(display));
    // The first round trip announces the globals, the second what each output is and where.
    if (!outputs->Refresh() || !outputs->Refresh()) return nullptr;
    return outputs;
}

// Nothing is dispatched yet: the listener is in place before the first round trip delivers the
// announcements.
WaylandOutputs::WaylandOutputs(wl_display* display) : display_(display), registry_(std::make_unique<Registry>()) {
    registry_->owner = this;
    registry_->registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_->registry, &kRegistryListener, registry_.get());
}

WaylandOutputs::~WaylandOutputs() {
    // Cleared by hand, since the members are destroyed only after this body, when the connection
    // their proxies belong to would be gone.
    outputs_.clear();
    if (registry_->layout != nullptr) zxdg_output_manager_v1_destroy(registry_->layout);
    if (registry_->registry != nullptr) wl_registry_destroy(registry_->registry);
    wl_display_disconnect(display_);
}

// The lower version is taken because binding above the announced one is a protocol error, and
// above `newest` the caller would get events it does not know. With several globals of one
// interface the first announced is bound.
void* WaylandOutputs::Bind(const wl_interface& interface, std::uint32_t newest) {
    for (const Global& global : globals_)
        if (global.interface == interface.name)
            return wl_registry_bind(registry_->registry, global.name, &interface, std::min(global.version, newest));
    return nullptr;
}

// Runs again at every new output, so those already watched are skipped and none gets a second
// layout object.
void WaylandOutputs::WatchLayout() {
    if (registry_->layout == nullptr) return;
    for (auto& output : outputs_) {
        if (output->layout != nullptr) continue;
        output->layout = zxdg_output_manager_v1_get_xdg_output(registry_->layout, output->output);
        zxdg_output_v1_add_listener(output->layout, &kLayoutListener, output.get());
    }
}

bool WaylandOutputs::Refresh() { return wl_display_roundtrip(display_) >= 0; }

const WaylandOutputs::Output* WaylandOutputs::Primary() const {
    if (outputs_.empty()) return nullptr;
    for (const auto& output : outputs_)
        if (output->position == core::Point{0, 0}) return output.get();
    return outputs_.front().get();
}

std::optional<core::Size> WaylandOutputs::PrimaryPictureSize() {
    // Each round trip brings what changed since the last (a new mode, scale or layout); a new
    // output needs a second one for what it is.
    for (int trip = 0; trip < 2; ++trip)
        if (!Refresh()) return std::nullopt;
    const Output* primary = Primary();
    if (primary == nullptr || !primary->mode) return std::nullopt;
    // A 1920x1080 mode on an output turned by 90 gives 1080x1920.
    return PictureSize(*primary->mode, primary->transform);
}

}  // namespace qtdesktop::wayland
