#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DescriptionToken {
    enum class Kind { Identifier, Integer, String, Binary, Symbol, End };
    Kind kind = Kind::End;
    std::string text;  // the identifier, the decoded string, or the one-character symbol
    std::int64_t integer = 0;
    std::vector<std::uint8_t> bytes;
    int line = 1;
};

// Splits a description into tokens. A string token joins adjacent quoted runs and #NNN codes
// ('a'#39'b'); joining with + is the parser's. Malformed text throws EReadError naming the line.
class DescriptionLexer {
public:
    explicit DescriptionLexer(std::string_view text);

    const DescriptionToken& Peek() const { return next_; }
    DescriptionToken Take();

    // How a token reads in an error message.
    static std::string Describe(const DescriptionToken& token);

private:
    DescriptionToken Scan();
    void SkipSpace();
    DescriptionToken ScanString();
    DescriptionToken ScanInteger();
    DescriptionToken ScanBinary();
    [[noreturn]] void Fail(const std::string& message) const;

    bool AtEnd() const { return position_ >= text_.size(); }
    char Current() const { return text_[position_]; }

    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
    DescriptionToken next_;
};
