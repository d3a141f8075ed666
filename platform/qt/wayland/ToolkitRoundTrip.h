#pragma once

namespace qtdesktop::wayland {

// Sends everything the toolkit has asked of the Wayland compositor and waits until the
// compositor has carried it out, so that a window just hidden is gone from what the next screen
// capture sees. For the Wayland desktop only.
void ToolkitRoundTrip();

}  // namespace qtdesktop::wayland
