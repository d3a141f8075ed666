#pragma once

// The desktop's URL opener replaced, for a program under test, by a script that only records how
// it was called; and a private scratch folder to keep it and the program's runtime files in.

#include <chrono>
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

// A fresh folder in the system's temporary folder, removed with everything in it at the end.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes an `xdg-open` into `directory` that appends one line per call to OpenerRecord(directory):
// the number of its arguments, a colon and the first one.
void WriteStandInOpener(const std::string& directory);
std::string OpenerRecord(const std::string& directory);

// `base` for a program that finds the stand-in opener of `directory` first on its PATH and keeps
// its runtime files there.
Environment WithStandInOpener(Environment base, const std::string& directory);

// The calls recorded so far, one line each.
std::vector<std::string> OpenerCalls(const std::string& record);
// Waits, at most `patience`, until at least `count` calls are recorded; the calls then.
std::vector<std::string> WaitForOpenerCalls(const std::string& record, std::size_t count,
                                            std::chrono::milliseconds patience);

}  // namespace e2e
