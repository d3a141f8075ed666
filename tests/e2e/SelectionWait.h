#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Patience.h"

namespace e2e {

// Reads a selection with `read` until it holds something other than `placeholder`: a text the
// program never writes, put there before the program was asked to fill the selection, so that a
// stale selection cannot pass for the program's. Nothing if it still held the placeholder (or
// nothing) after `patience`.
std::optional<std::string> WaitForNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                                               std::chrono::milliseconds patience = kPatience);

// The same, with a note of what `selection` (e.g. "clipboard") kept in place of a text that did
// not come, which no readout can be mistaken for.
std::string ReadNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                             const std::string& selection);

}  // namespace e2e
