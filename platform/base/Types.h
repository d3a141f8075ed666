#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/Geometry.h"
#include "core/PixelWord.h"

// Small value types of the class library, shared by every unit above the core.

using TRect = core::Rect;
using TPoint = core::Point;

constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return TRect::FromLTRB(left, top, right, bottom);
}

// Red in bits 0-7, green 8-15, blue 16-23. A non-zero top byte 0xFF marks a system colour,
// whose low byte indexes the system palette (see ResolveColor).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnText = 0xFF000012;
inline constexpr TColor clNone = 0x1FFFFFFF;

// The RGB colour a (possibly system) colour stands for on this desktop.
constexpr core::ColorValue ResolveColor(TColor c) {
    if ((c & 0xFF000000u) != 0xFF000000u) return {c & 0x00FFFFFFu};
    switch (c & 0xFFu) {
        case 0x05: return {0xFFFFFF};  // window background
        case 0x08: return {0x000000};  // window text
        case 0x0F: return {0xF0F0F0};  // button face
        case 0x12: return {0x000000};  // button text
        default: return {0x000000};
    }
}

constexpr core::PixelWord ColorToPixel(TColor c) { return core::ToPixelWord(ResolveColor(c)); }

using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHandPoint = -21;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// A small set of shift-state flags, as the mouse events report them.
enum class TShiftFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using enum TShiftFlag;

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags) {
        for (auto f : flags) bits_ |= static_cast<std::uint8_t>(f);
    }
    constexpr bool Contains(TShiftFlag f) const { return (bits_ & static_cast<std::uint8_t>(f)) != 0; }
    constexpr TShiftState& operator<<(TShiftFlag f) { bits_ |= static_cast<std::uint8_t>(f); return *this; }
    constexpr TShiftState& operator>>(TShiftFlag f) { bits_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(f)); return *this; }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    std::uint8_t bits_ = 0;
};

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TBorderStyle;

enum class TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using enum TBorderIcon;
struct TBorderIcons {
    std::uint8_t bits = 0;
    constexpr bool Contains(TBorderIcon i) const { return (bits & static_cast<std::uint8_t>(i)) != 0; }
    friend constexpr bool operator==(TBorderIcons, TBorderIcons) = default;
};

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
using enum TPixelFormat;

// Component notifications a control receives from the platform.
inline constexpr std::uint32_t CM_BASE = 0xB000;
inline constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;
inline constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;

struct TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};
