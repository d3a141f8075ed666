// The X server's pointer as the server has it now, for the tests of an X11 program on a Wayland
// desktop's XWayland (XWaylandWindow.h): one line "X Y WINDOW BUTTONS", the position on the root
// window, the deepest window under the pointer (0: none but the root) and the held buttons as X
// counts them (bit 1 left, 2 middle, 4 right). Exits 1 without a display.
// Usage: pixelmoth_x_pointer (the display and its authority from the environment)

#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    Window parent = root, child = 0, under = 0, unusedRoot = 0;
    int x = 0, y = 0, localX = 0, localY = 0;
    unsigned int mask = 0;
    // Down the tree to the window the pointer is in: each answer names the child it is in, if any.
    while (XQueryPointer(display, parent, &unusedRoot, &child, &x, &y, &localX, &localY, &mask) && child != 0) {
        under = child;
        parent = child;
    }
    const unsigned int buttons = (mask & Button1Mask ? 1u : 0u) | (mask & Button2Mask ? 2u : 0u) | (mask & Button3Mask ? 4u : 0u);
    std::printf("%d %d %lu %u\n", x, y, under, buttons);
    XCloseDisplay(display);
    return 0;
}
