/*
 * Polls a selection through the caller's `read` until its text changes. CopyIntoSelection sets the
 * order: placeholder put in, placeholder seen, copy made, new text awaited. A failed setup throws,
 * while a copy that never arrives comes back as a note in the returned string.
 */
#include "SelectionWait.h"

#include <stdexcept>
#include <thread>

namespace e2e {

std::optional<std::string> WaitForNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                                               std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string text = read();
        // An empty read counts as nothing there yet, so a copy of empty text also runs out the
        // patience.
        if (text != placeholder && !text.empty()) return text;
        // Tested after the read, so even a patience of zero reads once.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void WaitUntilSelectionHolds(const std::function<std::string()>& read, const std::string& text,
                             const std::string& selection) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (read() != text) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the " + selection + " did not take the text");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ReadNewSelection(const std::function<std::string()>& read, const std::string& placeholder,
                             const std::string& selection) {
    if (auto text = WaitForNewSelection(read, placeholder)) return *text;
    // Reads afresh, so a text arriving just after the deadline appears inside the note.
    return "(the " + selection + " kept " + read() + ")";
}

std::string CopyIntoSelection(std::vector<std::string> fill, const Environment& environment,
                              const std::function<std::string()>& read, const std::function<void()>& copy,
                              const std::string& selection) {
    // The tools leave a helper behind that serves the placeholder and may take the selection only
    // after they returned: the keys wait until it holds the placeholder, or the helper could
    // overwrite the program's copy.
    const std::string placeholder = "(nothing copied)";
    fill.push_back(placeholder);
    Process filling(fill, environment, Process::Output::Discard);
    // On a timeout WaitFor gives an empty optional, which also compares unequal to 0, so a hanging
    // tool throws like one exiting with 1.
    if (filling.WaitFor(kPatience) != 0) throw std::runtime_error("the " + selection + " tool failed");
    WaitUntilSelectionHolds(read, placeholder, selection);
    copy();
    return ReadNewSelection(read, placeholder, selection);
}

}  // namespace e2e
