#pragma once

#include <cstdint>

namespace qtdesktop {

// Copies `count` pixel words to `destination`, which the caller will not read again soon: the
// stores bypass the cache, so writing a screen-sized image does not first read every line of it
// from memory. Call FinishStreaming() before anything else reads the destination.
void StreamWords(const std::uint32_t* source, std::int32_t count, std::uint32_t* destination);
void FinishStreaming();

}  // namespace qtdesktop
