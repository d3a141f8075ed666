#pragma once

#include <thread>

namespace qtdesktop {

// Reads the system's font configuration on a thread of its own while the toolkit starts. The
// window's text controls are the first to need fonts, and the toolkit then reads that
// configuration on the user-interface thread (measured at start-up: about 10 ms of parsing
// before the window could be shown); read already, it is only looked up. Either side may come
// first: the font library takes whichever configuration is complete.
class EarlyFontSetup {
public:
    EarlyFontSetup();
    // Waits for the thread.
    ~EarlyFontSetup();
    EarlyFontSetup(const EarlyFontSetup&) = delete;
    EarlyFontSetup& operator=(const EarlyFontSetup&) = delete;

private:
    std::thread thread_;
};

}  // namespace qtdesktop
