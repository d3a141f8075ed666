/*
 * A recursive-descent parser that builds the tree from the lexer's tokens, deciding each step by
 * one token of lookahead. ParseObject reads a header and then loops over properties and nested
 * objects until 'end'; ParseProperty reads a dotted name and '=', and leaves the value to
 * ParseValue, which passes sets on to ParseSet. The Expect helpers consume a token only if it fits
 * and otherwise throw with its line, so a caller gets a whole tree or an exception. Keywords are
 * matched case-sensitively.
 */
#include "platform/streaming/DescriptionParser.h"

#include "platform/streaming/DescriptionLexer.h"

using namespace std::string_literals;

namespace {

using Kind = DescriptionToken::Kind;

class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) {}

    // The text must hold exactly one outermost object, which counts as nesting level 1. Anything
    // but the end of the text after its 'end' is an error.
    DescriptionObject ParseDescription() {
        DescriptionObject root = ParseObject(1);
        if (lexer_.Peek().kind != Kind::End) Fail(lexer_.Peek(), "unexpected "s + Shown(lexer_.Peek()) + " after the final 'end'");
        return root;
    }

private:
    [[noreturn]] static void Fail(const DescriptionToken& at, const std::string& message) {
        throw EReadError("line "s + std::to_string(at.line) + ": " + message);
    }
    static std::string Shown(const DescriptionToken& token) { return DescriptionLexer::Describe(token); }

    static bool IsSymbol(const DescriptionToken& token, char symbol) {
        return token.kind == Kind::Symbol && token.text.size() == 1 && token.text[0] == symbol;
    }
    static bool IsWord(const DescriptionToken& token, std::string_view word) {
        return token.kind == Kind::Identifier && token.text == word;
    }

    DescriptionToken Expect(Kind kind, const std::string& what) {
        if (lexer_.Peek().kind != kind) Fail(lexer_.Peek(), "expected " + what + ", found " + Shown(lexer_.Peek()));
        return lexer_.Take();
    }
    // A name in an object's header; the keywords cannot be one, so a missing name is reported as such.
    std::string ExpectName(const std::string& what) {
        const DescriptionToken& next = lexer_.Peek();
        if (IsWord(next, "end") || IsWord(next, "object")) Fail(next, "expected " + what + ", found " + Shown(next));
        return Expect(Kind::Identifier, what).text;
    }
    void ExpectSymbol(char symbol, const std::string& context) {
        if (!IsSymbol(lexer_.Peek(), symbol))
            Fail(lexer_.Peek(), "expected '"s + std::string(1, symbol) + "' " + context + ", found " + Shown(lexer_.Peek()));
        lexer_.Take();
    }

    DescriptionObject ParseObject(int depth) {
        // This refers to the lexer's lookahead and changes with the next Take(), so it is used
        // only for the checks before the keyword is consumed.
        const DescriptionToken& header = lexer_.Peek();
        if (!IsWord(header, "object")) Fail(header, "expected 'object', found "s + Shown(header));
        // Checked before descending further: level 32 is accepted and level 33 refused. This
        // bounds the recursion here and also the depth of the tree that later code walks
        // recursively.
        if (depth > DescriptionParser::kMaxNesting)
            Fail(header, "objects are nested too deeply (more than "s + std::to_string(DescriptionParser::kMaxNesting) + " levels)");
        DescriptionObject object;
        object.line = lexer_.Take().line;
        object.instanceName = ExpectName("an object name after 'object'");
        ExpectSymbol(':', "after the object name");
        object.className = ExpectName("a class name after ':'");

        for (;;) {
            const DescriptionToken& next = lexer_.Peek();
            if (next.kind == Kind::End) Fail(next, "missing 'end' of object '" + object.instanceName + "'");
            if (IsWord(next, "end")) {
                lexer_.Take();
                return object;
            }
            // Properties and nested objects may be mixed in the text, but they go to separate
            // lists, so their order relative to each other is lost. Within each list the order of
            // the text is kept.
            if (IsWord(next, "object"))
                object.children.push_back(ParseObject(depth + 1));
            else
                object.properties.push_back(ParseProperty());
        }
    }

    DescriptionProperty ParseProperty() {
        DescriptionProperty property;
        // Taken as a copy because its line is still needed for the property and for the error
        // below, after further tokens have been read.
        DescriptionToken first = Expect(Kind::Identifier, "a property name, 'object' or 'end'");
        property.line = first.line;
        property.name = first.text;
        for (int parts = 1; IsSymbol(lexer_.Peek(), '.'); ++parts) {
            // At this point parts is the number of name parts already read, so a name of eight
            // parts passes and the dot that would begin a ninth fails.
            if (parts == DescriptionParser::kMaxNameParts) Fail(first, "property name '" + property.name + "...' has too many parts");
            lexer_.Take();
            property.name += "."s + Expect(Kind::Identifier, "a name after '.'").text;
        }
        ExpectSymbol('=', "after '" + property.name + "'");
        property.value = ParseValue(property.name);
        return property;
    }

    PropertyValue ParseValue(const std::string& propertyName) {
        // The token is taken before its kind is known. Each accepted kind returns from the switch,
        // while a break leads to the error at the end, which needs the token's text intact.
        DescriptionToken token = lexer_.Take();
        PropertyValue value;
        switch (token.kind) {
            case Kind::Integer:
                value.kind = PropertyValue::Kind::Integer;
                value.integer = token.integer;
                return value;
            case Kind::Identifier:
                // A missing value would otherwise swallow the keyword that follows it.
                if (token.text == "end" || token.text == "object") break;
                value.kind = PropertyValue::Kind::Identifier;
                value.text = std::move(token.text);
                return value;
            case Kind::String:
                value.kind = PropertyValue::Kind::String;
                value.text = std::move(token.text);
                // Each piece is appended to the first, so 'a' + 'b' becomes ab. The pieces may
                // stand on different lines, since the lexer treats line breaks as white space.
                while (IsSymbol(lexer_.Peek(), '+')) {
                    lexer_.Take();
                    value.text += Expect(Kind::String, "a string after '+'").text;
                }
                return value;
            case Kind::Binary:
                value.kind = PropertyValue::Kind::Binary;
                value.bytes = std::move(token.bytes);
                return value;
            case Kind::Symbol:
                if (IsSymbol(token, '[')) return ParseSet();
                break;
            case Kind::End:
                break;
        }
        Fail(token, "expected a value for '" + propertyName + "', found " + Shown(token));
    }

    // ParseValue has already taken the '['. An empty pair of brackets gives an empty list, but
    // after a comma another element is required, so [a,] fails. Repeated elements are kept as
    // written.
    PropertyValue ParseSet() {
        PropertyValue value;
        value.kind = PropertyValue::Kind::Set;
        if (IsSymbol(lexer_.Peek(), ']')) {
            lexer_.Take();
            return value;
        }
        for (;;) {
            value.items.push_back(Expect(Kind::Identifier, "a set element").text);
            if (IsSymbol(lexer_.Peek(), ']')) {
                lexer_.Take();
                return value;
            }
            ExpectSymbol(',', "or ']' in the set");
        }
    }

    DescriptionLexer lexer_;
};

}  // namespace

DescriptionObject DescriptionParser::Parse(std::string_view text) {
    // Checked before any token is scanned, so oversized text costs no memory for a tree. A text of
    // exactly 1048576 bytes is still accepted.
    if (text.size() > kMaxTextSize)
        throw EReadError("line 1: the description is larger than "s + std::to_string(kMaxTextSize) + " bytes");
    // The parser only views the text during this call; the tree holds its own strings and bytes.
    return Parser(text).ParseDescription();
}
