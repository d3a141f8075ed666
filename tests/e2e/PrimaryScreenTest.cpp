#include "platform/qt/common/PrimaryScreen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace {

using qtdesktop::DeviceScreenSize;

// What the toolkit reports of a Wayland output (layout size, scale) and what the output's current
// mode says, as the desktops report them, and the device size the program must work with.
struct ReportCase {
    const char* desktop;
    core::Size layout;
    double scale;
    std::optional<core::Size> outputPicture;
    core::Size device;
};

class DeviceScreenSizeRule : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DeviceScreenSizeRule, IsTheOutputsOwnSizeWhereKnown) {
    const ReportCase& c = GetParam();
    EXPECT_EQ(DeviceScreenSize(c.layout, c.scale, c.outputPicture), c.device);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DeviceScreenSizeRule,
    ::testing::Values(
        ReportCase{"sway at scale 1", {1024, 768}, 1.0, core::Size{1024, 768}, {1024, 768}},
        // sway and KDE: the layout size is the device size divided by the scale.
        ReportCase{"sway at scale 2", {1024, 768}, 2.0, core::Size{2048, 1536}, {2048, 1536}},
        ReportCase{"KDE at scale 2", {1024, 768}, 2.0, core::Size{2048, 1536}, {2048, 1536}},
        // GNOME at a whole scale: the layout size is the device size; layout times scale is twice it.
        ReportCase{"GNOME at scale 2", {2048, 1536}, 2.0, core::Size{2048, 1536}, {2048, 1536}},
        ReportCase{"GNOME at scale 1", {1024, 768}, 1.0, core::Size{1024, 768}, {1024, 768}},
        ReportCase{"a fractional scale", {1366, 854}, 1.5, core::Size{2049, 1281}, {2049, 1281}},
        ReportCase{"an output turned a quarter, scale 2", {384, 512}, 2.0, core::Size{768, 1024}, {768, 1024}},
        // Without the mode (a compositor that tells none, X11) the layout size times the scale.
        ReportCase{"no mode told, scale 2", {1024, 768}, 2.0, std::nullopt, {2048, 1536}},
        ReportCase{"no mode told, scale 1", {1301, 700}, 1.0, std::nullopt, {1301, 700}},
        ReportCase{"an empty mode", {1024, 768}, 1.0, core::Size{0, 0}, {1024, 768}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) {
        std::string name = info.param.desktop;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
