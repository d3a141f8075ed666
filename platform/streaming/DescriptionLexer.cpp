/*
 * Turns the text of a description into tokens one at a time, holding one token of lookahead in
 * next_. The constructor scans the first token; Take() hands out the held one and scans its
 * successor, so a lexical error surfaces while the token before it is being taken. Scan() skips
 * white space and picks a scanner by the first character. The scanners share position_ and line_,
 * and a token records the line it starts on. The text is kept as a view, so the caller's buffer
 * must outlive the lexer.
 */
#include "platform/streaming/DescriptionLexer.h"

#include <limits>

#include "platform/base/TPersistent.h"

using namespace std::string_literals;

namespace {

constexpr int kMaxCharacterCode = 255;

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }

int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Control characters and bytes outside ASCII are shown by code, a tab as #9, which keeps error
// messages printable. The unsigned cast makes byte 0xE9 come out as #233 rather than as a negative
// number.
std::string ShowCharacter(char c) {
    auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code >= 0x7F) return "#"s + std::to_string(code);
    return std::string("'") + c + "'";
}

}  // namespace

DescriptionLexer::DescriptionLexer(std::string_view text) : text_(text) { next_ = Scan(); }

// A reference obtained from Peek() refers to next_, so after this call it shows the following
// token. Copy what is still needed before taking.
DescriptionToken DescriptionLexer::Take() {
    DescriptionToken taken = std::move(next_);
    next_ = Scan();
    return taken;
}

std::string DescriptionLexer::Describe(const DescriptionToken& token) {
    switch (token.kind) {
        case DescriptionToken::Kind::Identifier: return "'" + token.text + "'";
        case DescriptionToken::Kind::Integer: return std::to_string(token.integer);
        case DescriptionToken::Kind::String: return "a string";
        case DescriptionToken::Kind::Binary: return "binary data";
        case DescriptionToken::Kind::Symbol: return "'" + token.text + "'";
        case DescriptionToken::Kind::End: return "the end of the text";
    }
    return "a token";
}

void DescriptionLexer::Fail(const std::string& message) const {
    throw EReadError("line "s + std::to_string(line_) + ": " + message);
}

void DescriptionLexer::SkipSpace() {
    while (!AtEnd()) {
        char c = Current();
        if (c == '\n')
            ++line_;
        else if (c != ' ' && c != '\t' && c != '\r')
            return;
        ++position_;
    }
}

DescriptionToken DescriptionLexer::Scan() {
    SkipSpace();
    DescriptionToken token;
    token.line = line_;
    // A default token has kind End, so taking tokens past the end of the text keeps yielding End.
    if (AtEnd()) return token;

    char c = Current();
    if (IsIdentifierStart(c)) {
        std::size_t start = position_;
        while (!AtEnd() && IsIdentifierPart(Current())) ++position_;
        token.kind = DescriptionToken::Kind::Identifier;
        token.text = std::string(text_.substr(start, position_ - start));
        return token;
    }
    if (IsDigit(c) || c == '-') return ScanInteger();
    if (c == '\'' || c == '#') return ScanString();
    if (c == '{') return ScanBinary();

    // The dot is a symbol of its own: Font.Color arrives as three tokens, which the parser joins
    // again.
    static constexpr std::string_view kSymbols = "=:[],+.";
    if (kSymbols.find(c) == std::string_view::npos) Fail("unexpected character "s + ShowCharacter(c));
    ++position_;
    token.kind = DescriptionToken::Kind::Symbol;
    token.text = std::string(1, c);
    return token;
}

DescriptionToken DescriptionLexer::ScanInteger() {
    DescriptionToken token;
    token.kind = DescriptionToken::Kind::Integer;
    token.line = line_;
    bool negative = Current() == '-';
    if (negative) ++position_;
    if (AtEnd() || !IsDigit(Current())) Fail("'-' must be followed by digits");

    // Accumulate towards the negative side, which holds one more value than the positive.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    while (!AtEnd() && IsDigit(Current())) {
        int digit = Current() - '0';
        // Tests for overflow before multiplying. The division truncates towards zero, so with
        // value -922337203685477580 the digit 8 still passes and gives exactly kMin, while the
        // digit 9 moves the bound to -922337203685477579 and fails.
        if (value < (kMin + digit) / 10) Fail("integer is out of range");
        value = value * 10 - digit;
        ++position_;
    }
    // Without this check 12ab or 1.5 would split into several tokens and be reported less clearly
    // by the parser.
    if (!AtEnd() && (IsIdentifierPart(Current()) || Current() == '.')) Fail("malformed number");
    if (!negative) {
        // 9223372036854775808 without a minus sign has no positive 64-bit form, and negating kMin
        // would overflow.
        if (value == kMin) Fail("integer is out of range");
        value = -value;
    }
    token.integer = value;
    return token;
}

DescriptionToken DescriptionLexer::ScanString() {
    DescriptionToken token;
    token.kind = DescriptionToken::Kind::String;
    token.line = line_;
    // Pieces must touch to be joined: in 'a' 'b' the space ends the token and the second string
    // becomes a separate one.
    while (!AtEnd() && (Current() == '\'' || Current() == '#')) {
        if (Current() == '#') {
            ++position_;
            if (AtEnd() || !IsDigit(Current())) Fail("'#' must be followed by a character code");
            int code = 0;
            while (!AtEnd() && IsDigit(Current())) {
                code = code * 10 + (Current() - '0');
                // Checked after each digit, so code is at most 2559 here and cannot overflow
                // however many digits follow.
                if (code > kMaxCharacterCode) Fail("character code is out of range (0 to 255)");
                ++position_;
            }
            token.text += static_cast<char>(code);
            continue;
        }
        ++position_;  // opening quote
        for (;;) {
            if (AtEnd() || Current() == '\n' || Current() == '\r') Fail("unterminated string");
            char c = Current();
            ++position_;
            // A quote inside the run needs a look at the next character: in 'it''s' the second
            // quote is followed by another, so the pair adds one quote and the run goes on. A
            // quote followed by anything else closes the run.
            if (c != '\'') {
                token.text += c;
            } else if (!AtEnd() && Current() == '\'') {
                token.text += '\'';
                ++position_;
            } else {
                break;
            }
        }
    }
    return token;
}

DescriptionToken DescriptionLexer::ScanBinary() {
    DescriptionToken token;
    token.kind = DescriptionToken::Kind::Binary;
    token.line = line_;
    ++position_;  // '{'
    // Holds the first digit of a byte until its second arrives, -1 meaning none: 4 then F gives 4
    // * 16 + 15 = 79. White space is skipped before each digit, so it may even separate the two
    // halves of a byte.
    int pendingHigh = -1;
    for (;;) {
        SkipSpace();
        if (AtEnd()) Fail("unterminated binary data");
        char c = Current();
        if (c == '}') break;
        int digit = HexDigitValue(c);
        if (digit < 0) Fail("binary data holds "s + ShowCharacter(c) + ", not a hexadecimal digit");
        if (pendingHigh < 0) {
            pendingHigh = digit;
        } else {
            token.bytes.push_back(static_cast<std::uint8_t>(pendingHigh * 16 + digit));
            pendingHigh = -1;
        }
        ++position_;
    }
    if (pendingHigh >= 0) Fail("binary data has an odd number of hexadecimal digits");
    ++position_;  // '}'
    return token;
}
