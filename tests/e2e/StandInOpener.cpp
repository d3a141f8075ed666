/*
 * Sets up a scratch folder with a shell script named xdg-open, puts that folder first on a
 * program's PATH, and reads back the lines the script appended. The script and the readers share
 * one record file, whose path OpenerRecord derives from the folder.
 */
#include "StandInOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

ScratchDirectory::ScratchDirectory(const std::string& prefix)
    : path_((std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string()) {
    // mkdtemp replaces the XXXXXX inside path_ itself, so afterwards path_ names the folder that
    // was made.
    if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string OpenerRecord(const std::string& directory) { return directory + "/opened"; }

void WriteStandInOpener(const std::string& directory) {
    const std::string path = directory + "/xdg-open";
    {
        // The inner scope closes the script before anyone can run it; Linux refuses to execute a
        // file still open for writing.
        std::ofstream script(path);
        // A call with the single argument `a` appends "1:a".
        script << "#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> '" << OpenerRecord(directory) << "'\n";
    }
    chmod(path.c_str(), 0755);
}

Environment WithStandInOpener(Environment base, const std::string& directory) {
    const char* path = std::getenv("PATH");
    base["PATH"] = directory + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    base["XDG_RUNTIME_DIR"] = directory;
    return base;
}

std::vector<std::string> OpenerCalls(const std::string& record) {
    std::ifstream in(record);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

std::vector<std::string> WaitForOpenerCalls(const std::string& record, std::size_t count,
                                            std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> calls;
    // Reads before looking at the clock, so on a timeout the caller gets the calls there are,
    // possibly fewer than `count`.
    while ((calls = OpenerCalls(record)).size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return calls;
}

}  // namespace e2e
