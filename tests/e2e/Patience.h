#pragma once

#include <chrono>

namespace e2e {

// How long an end-to-end test waits for the program or a desktop to do what it waits for (a
// window to show, a picture to appear, a copy to arrive) before it fails: generous, for a
// machine busy with other builds. Every wait ends as soon as the event comes.
inline constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace e2e
