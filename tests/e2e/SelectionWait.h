#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Patience.h"
#include "Process.h"

namespace e2e {

// Reads a selection with `read` until it holds something other than `placeholder`: a text the
// program never writes, put there before the program was asked to fill the selection, so that a
// stale selection cannot pass for the program's. Nothing if it still held the placeholder (or
// nothing) after `patience`.
std::optional<std::string> WaitForNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                                               std::chrono::milliseconds patience = kPatience);

// Waits until `read` gives `text`, which a tool was just asked to put in a selection: the tools
// leave a helper behind that serves the selection and may take it only after the tool returned,
// and a copy the program made before that would be overwritten. Throws after kPatience, naming
// `selection`.
void WaitUntilSelectionHolds(const std::function<std::string()>& read, const std::string& text,
                             const std::string& selection);

// The same, with a note of what `selection` (e.g. "clipboard") kept in place of a text that did
// not come, which no readout can be mistaken for.
std::string ReadNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                             const std::string& selection);

// A copy as a user makes it, read through a selection: a placeholder put there first with `fill`
// (a command that takes the text as its last argument) and waited for, then `copy` (the keys),
// then what the selection holds (ReadNewSelection).
std::string CopyIntoSelection(std::vector<std::string> fill, const Environment& environment,
                              const std::function<std::string()>& read, const std::function<void()>& copy,
                              const std::string& selection);

}  // namespace e2e
