#include "platform/qt/x11/WindowFrames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace {

using platform::FrameInsets;
using qtdesktop::InsetsOfFrame;

// A frame's size, where the window lies in it, and the insets measured from the two.
struct FrameCase {
    const char* what;
    core::Size frame;
    core::Rect window;
    std::optional<FrameInsets> insets;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.what; }

class FrameMeasurement : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMeasurement, IsTheFrameAroundTheWindowOrNothing) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(InsetsOfFrame(c.frame, c.window), c.insets) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FrameMeasurement,
    ::testing::Values(
        FrameCase{"a title bar and borders", {609, 357}, core::Rect::FromPointSize({1, 20}, {607, 336}), FrameInsets{1, 20, 1, 1}},
        FrameCase{"a frame the window's size", {607, 336}, core::Rect::FromPointSize({0, 0}, {607, 336}), FrameInsets{0, 0, 0, 0}},
        FrameCase{"borders wider on the right and below", {620, 350}, core::Rect::FromPointSize({3, 4}, {607, 336}),
                  FrameInsets{3, 4, 10, 10}},
        // Reparented into a frame not sized yet: no frame, rather than one that makes the window
        // twice its size.
        FrameCase{"a frame of 1 x 1", {1, 1}, core::Rect::FromPointSize({0, 0}, {607, 336}), std::nullopt},
        FrameCase{"a frame as wide but not as high", {607, 200}, core::Rect::FromPointSize({0, 0}, {607, 336}), std::nullopt},
        FrameCase{"a window left of its frame", {609, 357}, core::Rect::FromPointSize({-1, 20}, {607, 336}), std::nullopt}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
