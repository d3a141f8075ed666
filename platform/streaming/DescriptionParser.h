#pragma once

#include <cstddef>
#include <string_view>

#include "platform/streaming/DescriptionTree.h"

// Reads the text of a form description into its tree:
//
//   object Form1: TForm1
//     Caption = 'Pixelmoth'
//     Font.Style = [fsBold]
//     object Edit1: TEdit
//       ReadOnly = True
//     end
//   end
//
// Values are integers, strings ('it''s', #39, 'a' + 'b' across lines), identifiers, sets of
// identifiers in [] and hexadecimal bytes in {}. Anything else throws EReadError naming the line.
class DescriptionParser {
public:
    // Bounds that keep hostile text from exhausting the stack or memory.
    static constexpr std::size_t kMaxTextSize = 1 << 20;
    static constexpr int kMaxNesting = 32;
    static constexpr int kMaxNameParts = 8;

    static DescriptionObject Parse(std::string_view text);
};
