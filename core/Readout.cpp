/*
 * Writes a colour value as hexadecimal text, taking the lowest byte first, so that bits 0x00332211
 * become "#112233".
 */
#include "core/Readout.h"

namespace core {

std::string ByteToHex(std::uint8_t b) {
    return {HexDigits[b >> 4], HexDigits[b & 0x0F]};
}

std::string ColorToReadout(ColorValue c) {
    std::string text = "#";
    text.reserve(7);
    text += ByteToHex(static_cast<std::uint8_t>(c.bits));
    text += ByteToHex(static_cast<std::uint8_t>(c.bits >> 8));
    text += ByteToHex(static_cast<std::uint8_t>(c.bits >> 16));
    return text;
}

}  // namespace core
