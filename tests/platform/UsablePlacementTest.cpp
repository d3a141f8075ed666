/*
 * Checks the rule that decides where a window may open. The window keeps its place only if its
 * top-left corner is on the display and a usable part measured from that corner fits there too;
 * otherwise it goes to (0, 0). The cases pin that part at 160 x 100, or less where the window
 * itself is smaller. For a window at (202, 152) a display of 362 x 252 is therefore just enough,
 * and one column or row less sends it to the corner.
 */
#include "platform/components/UsablePlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* what;
    core::Rect outer;
    core::Size display;
    core::Point expected;
};

class UsablePlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(UsablePlacementTest, KeepsThePlaceOnlyWhereTheWindowCanBeReached) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(platform::UsableTopLeft(c.outer, c.display), c.expected);
}

// The picker's own window on screens of its sizes: W div 3 + 10 + H div 3 by H div 3 + 80 at
// (202, 152).
INSTANTIATE_TEST_SUITE_P(
    Cases, UsablePlacementTest,
    ::testing::Values(
        PlacementCase{"1024 x 768", core::Rect::FromPointSize({202, 152}, {607, 336}), {1024, 768}, {202, 152}},
        PlacementCase{"partly beyond the right and bottom edges", core::Rect::FromPointSize({202, 152}, {243, 180}), {400, 300}, {202, 152}},
        PlacementCase{"usable corner exactly on the display", core::Rect::FromPointSize({202, 152}, {243, 180}), {362, 252}, {202, 152}},
        PlacementCase{"one column short", core::Rect::FromPointSize({202, 152}, {243, 180}), {361, 252}, {0, 0}},
        PlacementCase{"one row short", core::Rect::FromPointSize({202, 152}, {243, 180}), {362, 251}, {0, 0}},
        PlacementCase{"a sliver at 203 x 153", core::Rect::FromPointSize({202, 152}, {128, 131}), {203, 153}, {0, 0}},
        PlacementCase{"wholly beyond at 202 x 152", core::Rect::FromPointSize({202, 152}, {127, 130}), {202, 152}, {0, 0}},
        PlacementCase{"1 x 1", core::Rect::FromPointSize({202, 152}, {10, 80}), {1, 1}, {0, 0}},
        PlacementCase{"a small window needs all of itself", core::Rect::FromPointSize({202, 152}, {50, 40}), {252, 192}, {202, 152}},
        PlacementCase{"a small window one pixel out", core::Rect::FromPointSize({202, 152}, {50, 40}), {251, 192}, {0, 0}},
        PlacementCase{"left of the display", core::Rect::FromPointSize({-30, 10}, {300, 200}), {1024, 768}, {0, 0}},
        PlacementCase{"above the display", core::Rect::FromPointSize({10, -5}, {300, 200}), {1024, 768}, {0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // The test framework accepts only letters, digits and underscores in a name, so other
        // characters become underscores. Two texts differing just in punctuation would collide.
        std::string name;
        // The cast keeps a negative char away from std::isalnum, where it would be undefined
        // behaviour.
        for (const char* p = info.param.what; *p != '\0'; ++p)
            name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
        return name;
    });

}  // namespace
