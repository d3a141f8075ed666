#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/PixelWord.h"
#include "platform/backend/Backend.h"
#include "platform/components/TApplication.h"
#include "platform/sim/SimDesktop.h"
#include "ui/Unit1.h"

// A desktop picture where neighbouring pixels differ in every channel, so a pick that lands one
// pixel off, or a swapped axis, shows.
inline std::uint32_t TestPattern(std::int32_t x, std::int32_t y) {
    auto r = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
    auto g = static_cast<std::uint32_t>((x * 5 + y * 11) & 0xFF);
    auto b = static_cast<std::uint32_t>((x * 13 + y * 17 + 1) & 0xFF);
    return 0xAB000000u | (r << 16) | (g << 8) | b;  // a fourth byte nobody may read
}

// The readout a pixel word should give, worked out independently of the program's formatter.
inline std::string ReadoutOf(std::uint32_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
    return text;
}

// The picker started on a simulated desktop, as the program's main module starts it, with its
// window shown and painted.
class SimWindowTest : public ::testing::Test {
protected:
    void Start(core::Size screen, std::uint32_t (*pattern)(std::int32_t, std::int32_t) = TestPattern) {
        desktop = std::make_unique<sim::SimDesktop>(screen);
        desktop->PaintDesktop(pattern);
        if (!firstCaptureFailure.empty()) desktop->FailNextCapture(firstCaptureFailure);
        platform::SetCurrentBackend(desktop.get());
        InitPlatform();
        Application->Initialize();
        Application->SetTitle("Pixelmoth");
        Application->CreateForm(Form1);
        Application->ShowMainForm();
        desktop->DeliverPendingPaints();
    }

    void TearDown() override {
        if (desktop) {
            DonePlatform();
            Form1 = nullptr;
            platform::SetCurrentBackend(nullptr);
        }
    }

    core::Point ScreenPoint(std::int32_t x, std::int32_t y) const {
        return desktop->ClientToScreen(Form1->WindowHandle(), {x, y});
    }
    void MoveTo(std::int32_t x, std::int32_t y) { desktop->MoveMouse(ScreenPoint(x, y)); }
    void PressAt(std::int32_t x, std::int32_t y, TMouseButton button = mbLeft) {
        MoveTo(x, y);
        desktop->Press(button);
    }
    std::string Readout() const { return Form1->Edit1->Text(); }

    // What the window shows at a client point, as a pixel word.
    std::uint32_t Shown(std::int32_t x, std::int32_t y) const {
        return Form1->SurfaceView().Row(y)[x] & 0x00FFFFFFu;
    }

    std::unique_ptr<sim::SimDesktop> desktop;
    // When set before Start, the start-up capture fails with this message.
    std::string firstCaptureFailure;
};
