// Feeds arbitrary bytes to the icon decoder, which reads the icon a form description carries.
// Every input must decode to nothing or to exactly one 32 x 32 picture whose fourth byte is 0
// (transparent) or 0xFF (opaque); the sanitizers catch any read outside the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/IconImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::vector<std::uint32_t> pixels = DecodeIcon32(bytes);
    if (pixels.empty()) return 0;
    if (pixels.size() != 32 * 32) std::abort();
    for (std::uint32_t p : pixels)
        if ((p >> 24) != 0 && (p >> 24) != 0xFF) std::abort();
    return 0;
}
