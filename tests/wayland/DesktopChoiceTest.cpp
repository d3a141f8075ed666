// A Wayland session whose X display cannot be used: the program runs as a Wayland program on the
// compositor that answers, whatever DISPLAY says. (Displays that do not answer:
// tests/e2e/DesktopChoiceTest.cpp.)

#include <gtest/gtest.h>

#include "WaylandSession.h"

namespace e2e {
namespace {

TEST(WaylandDisplayAnswers, ProgramRunsThereWhateverDisplaySays) {
    WaylandSession session(SwayDesktop::Options{.mode = {1024, 768}});
    for (const char* display : {"", ":65533", "not a display"}) {
        SCOPED_TRACE(std::string("DISPLAY=\"") + display + "\"");
        session.Start({{"DISPLAY", display}});
        EXPECT_EQ(session.Window().appId, "pixelmoth") << "a Wayland window";
        EXPECT_EQ(session.Close(), 0);
    }
}

}  // namespace
}  // namespace e2e
