// The picker's shared end-to-end cases (PickerCases.h) on a private headless GNOME Shell with its
// animations on, at scale 1 and 2.
#include "GnomePickerDesktop.h"
#include "PickerCases.h"

namespace e2e {

INSTANTIATE_TEST_SUITE_P(Gnome, Picker, ::testing::ValuesIn(GnomeDesktops()), DesktopCaseName);

}  // namespace e2e
