#pragma once

#include "platform/qt/QtDesktop.h"

// The toolkit's desktop on Wayland for the benchmarks that need one, made on first use and never
// destroyed (see CaptureBench.cpp); null where no Wayland display is set, or another benchmark of
// this run made a toolkit application already.
qtdesktop::QtDesktop* TheWaylandDesktop();
