#include "platform/qt/wayland/ToolkitRoundTrip.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace qtdesktop::wayland {

namespace {

void Answered(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kAnswerListener{Answered};

}  // namespace

void ToolkitRoundTrip() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) return;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) return;
    // The answer comes on a queue of our own, so that none of the toolkit's events is dispatched
    // here, behind its back.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_callback* callback = wl_display_sync(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    bool answered = false;
    wl_callback_add_listener(callback, &kAnswerListener, &answered);
    while (!answered && wl_display_dispatch_queue(display, queue) >= 0) {
    }
    wl_callback_destroy(callback);
    wl_event_queue_destroy(queue);
}

}  // namespace qtdesktop::wayland
