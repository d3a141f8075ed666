/*
 * Holds a font's attributes and passes each setter through one compare-then-store step, so setting
 * the value already held stays silent. Assign keeps the same rule for a whole font at once, and
 * ToFontRequest turns the current values into the backend's form. Styles travel as a small bit set
 * that is copied and compared by value.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/base/TPersistent.h"

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using enum TFontStyle;

struct TFontStyles {
    std::uint8_t bits = 0;
    constexpr TFontStyles() = default;
    // {fsBold, fsUnderline} gives 1 | 4 = 5; Contains(fsItalic) then tests 5 & 2 and is false. A
    // style listed twice changes nothing.
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (auto s : styles) bits |= static_cast<std::uint8_t>(s);
    }
    constexpr bool Contains(TFontStyle s) const { return (bits & static_cast<std::uint8_t>(s)) != 0; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;
};

using TFontCharset = std::uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// A control's font. Changing any attribute tells the owner through OnChange, so a label
// redraws only when its font actually changed.
class TFont : public TPersistent {
public:
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset c) { Update(charset_, c); }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { Update(color_, c); }
    std::int32_t Height() const { return height_; }
    void SetHeight(std::int32_t h) { Update(height_, h); }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& n) { Update(name_, n); }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles s) { Update(style_, s); }

    void Assign(const TFont& other);
    platform::FontRequest ToFontRequest() const;
    // OnChange takes no part, so fonts with different listeners can be equal.
    friend bool operator==(const TFont& a, const TFont& b) {
        return a.charset_ == b.charset_ && a.color_ == b.color_ && a.height_ == b.height_ && a.name_ == b.name_ &&
               a.style_ == b.style_;
    }

    // May be empty. It runs after the new value is stored, so a listener reads the new state.
    std::function<void()> OnChange;

private:
    template <class T>
    void Update(T& field, const T& value) {
        // This also ends the recursion when a listener sets the same value again.
        if (field == value) return;
        field = value;
        if (OnChange) OnChange();
    }

    TFontCharset charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    std::int32_t height_ = -11;
    std::string name_ = "MS Sans Serif";
    TFontStyles style_;
};
