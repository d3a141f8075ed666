/*
 * Walks a component and its children depth first and appends their description to one string. Each
 * object writes its header, its properties, its nested objects and 'end', in that order, which is
 * also the order the loader applies them in. WriteProperties calls itself for object-valued
 * properties with a longer name prefix, and WriteValue chooses the spelling by the value's kind.
 * The text is handed over only at the end, so an exception on the way leaves no partial result.
 */
#include "platform/streaming/DescriptionWriter.h"

#include "platform/streaming/DescriptionParser.h"

using namespace std::string_literals;

namespace {

std::string Indent(int level) { return std::string(static_cast<std::size_t>(level) * 2, ' '); }

// Printable ASCII goes between quotes, every other byte as #NNN, so any bytes survive.
std::string StringLiteral(std::string_view text) {
    // The loop would write nothing for empty text, and the parser refuses a property without a
    // value.
    if (text.empty()) return "''";
    std::string literal;
    bool quoted = false;
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        bool printable = code >= 0x20 && code < 0x7F;
        // quoted tells whether a quote is open, and one is written at each change between the two
        // kinds of byte. The bytes a, 10, b become 'a'#10'b', which the lexer reads as a single
        // token.
        if (printable != quoted) {
            literal += '\'';
            quoted = printable;
        }
        if (!printable)
            literal += "#"s + std::to_string(code);
        else
            literal += c == '\'' ? "''" : std::string(1, c);
    }
    if (quoted) literal += '\'';
    return literal;
}

class Writer {
public:
    std::string TakeText() { return std::move(out_); }

    void WriteObject(const DescribedComponent& component, int level) {
        out_ += Indent(level) + "object " + component.DescribedName() + ": " + component.GetClassInfo().name + "\n";
        WriteProperties(component, "", level + 1, 1);
        for (const DescribedComponent* child : component.DescribedChildren()) WriteObject(*child, level + 1);
        out_ += Indent(level) + "end\n";
    }

private:
    void WriteProperties(const TPersistent& object, const std::string& prefix, int level, int nameParts) {
        for (const PropertyInfo* info : object.GetClassInfo().AllProperties()) {
            // A property without a storage rule counts as stored. For an object-valued property, a
            // rule that says no leaves out everything below it.
            if (info->stored && !info->stored(object)) continue;
            std::string name = prefix + info->name;
            if (info->subobject) {
                // nameParts is the number of parts in name, so going inside would produce one part
                // more than the parser accepts.
                if (nameParts == DescriptionParser::kMaxNameParts)
                    throw Exception("property '" + name + "' is nested deeper than a description can name");
                // Reaching the object does not change it; the accessor is shared with the reader.
                if (const TPersistent* inner = info->subobject(const_cast<TPersistent&>(object)))
                    WriteProperties(*inner, name + ".", level, nameParts + 1);
            } else if (info->read) {
                WriteValue(name, info->read(object), level);
            }
        }
    }

    void WriteValue(const std::string& name, const PropertyValue& value, int level) {
        // No space follows the '=' yet, because a long string continues on the next line; each
        // kind adds its own separator.
        out_ += Indent(level) + name + " =";
        switch (value.kind) {
            case PropertyValue::Kind::Integer: out_ += " "s + std::to_string(value.integer) + "\n"; break;
            case PropertyValue::Kind::Identifier: out_ += " " + value.text + "\n"; break;
            case PropertyValue::Kind::Set: {
                out_ += " [";
                for (std::size_t i = 0; i < value.items.size(); ++i) out_ += (i > 0 ? ", " : "") + value.items[i];
                out_ += "]\n";
                break;
            }
            case PropertyValue::Kind::String: WriteString(value.text, level); break;
            case PropertyValue::Kind::Binary: WriteBytes(value.bytes, level); break;
        }
    }

    void WriteString(std::string_view text, int level) {
        constexpr std::size_t kPiece = DescriptionWriter::kStringPieceLength;
        if (text.size() <= kPiece) {
            out_ += " "s + StringLiteral(text) + "\n";
            return;
        }
        out_ += "\n";
        // A string of 150 bytes becomes pieces of 64, 64 and 22, with '+' after all but the last.
        // Pieces are counted in bytes before quoting, and a multi-byte character may be cut in
        // two, since its bytes are written as separate codes and joined again on reading.
        for (std::size_t start = 0; start < text.size(); start += kPiece) {
            bool last = start + kPiece >= text.size();
            out_ += Indent(level + 1) + StringLiteral(text.substr(start, kPiece)) + (last ? "\n" : " +\n");
        }
    }

    void WriteBytes(const std::vector<std::uint8_t>& bytes, int level) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out_ += " {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Breaks the line before bytes 0, 32, 64 and so on; the lexer skips this white space.
            // No bytes at all gives {}.
            if (i % DescriptionWriter::kBytesPerLine == 0) out_ += "\n"s + Indent(level + 1);
            out_ += kHex[bytes[i] >> 4];
            out_ += kHex[bytes[i] & 0x0F];
        }
        out_ += "}\n";
    }

    std::string out_;
};

}  // namespace

std::string DescriptionWriter::Write(const DescribedComponent& root) {
    Writer writer;
    writer.WriteObject(root, 0);
    return writer.TakeText();
}
