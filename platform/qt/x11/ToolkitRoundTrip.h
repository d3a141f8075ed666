#pragma once

namespace qtdesktop::x11 {

// Waits until the X server has carried out every request the toolkit has made on its own
// connection, so that a window just hidden or moved is gone from the screen before the next
// capture. For the X11 desktop (XWayland included) only.
void ToolkitRoundTrip();

}  // namespace qtdesktop::x11
