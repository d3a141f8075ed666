/*
 * Waits for one reply on the toolkit's own X connection; without such a connection it returns at
 * once.
 */
#include "platform/qt/x11/ToolkitRoundTrip.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qtdesktop::x11 {

void ToolkitRoundTrip() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    // The server handles a connection's requests in order, so this reply follows all earlier ones.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace qtdesktop::x11
