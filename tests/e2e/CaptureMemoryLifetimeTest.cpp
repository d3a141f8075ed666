// The memory the picker shares with the X server for its captures (the bands of the start-up's
// capture, the screen-sized memory of the warm-up) never outlives both of them: killed at the
// moment it appears, whichever of the two dies, nothing is left in the system's shared memory or
// in the server's mappings. Looked at from outside, through /proc.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PixelmothSession.h"

namespace e2e {
namespace {

// Large enough that making and touching the memory takes a while, as it does on the screens
// where it matters most.
constexpr core::Size kScreen{3840, 2160};
constexpr std::size_t kScreenBytes = std::size_t{3840} * 2160 * 4;
constexpr std::size_t kPage = 4096;
// How often the watch looks; far shorter than making the memory takes.
constexpr auto kLookInterval = std::chrono::milliseconds(1);

// A System V segment as /proc/sysvipc/shm lists it.
struct SystemSegment {
    int id = 0;
    std::size_t bytes = 0;
    pid_t creator = 0;
    int attachments = 0;
    // Marked for removal: the system frees it when the last side that has it attached lets go
    // (a killed server may still be letting go when the program has ended).
    bool markedForRemoval = false;
};

std::vector<SystemSegment> SystemSegments() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the column names
    std::vector<SystemSegment> segments;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0;
        unsigned perms = 0;
        pid_t lastUser = 0;
        SystemSegment s;
        if (!(fields >> key >> s.id >> std::oct >> perms >> std::dec >> s.bytes >> s.creator >> lastUser >> s.attachments)) continue;
        s.markedForRemoval = (perms & SHM_DEST) != 0;
        segments.push_back(s);
    }
    return segments;
}

// Shared mappings of a process (/proc/<pid>/maps): memory of a file in RAM (an anonymous
// shared file or a System V segment) with its size; the inode tells one from another (for a
// System V segment it is the segment's id).
struct SharedMapping {
    unsigned long inode = 0;
    std::size_t bytes = 0;
    std::string name;
};

std::vector<SharedMapping> SharedMappings(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<SharedMapping> mappings;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        SharedMapping m;
        if (!(fields >> range >> perms >> offset >> device >> m.inode)) continue;
        std::getline(fields >> std::ws, m.name);
        if (perms.size() < 4 || perms[3] != 's') continue;
        if (m.name.rfind("/memfd:", 0) != 0 && m.name.rfind("/SYSV", 0) != 0) continue;
        const auto dash = range.find('-');
        m.bytes = std::stoul(range.substr(dash + 1), nullptr, 16) - std::stoul(range.substr(0, dash), nullptr, 16);
        mappings.push_back(m);
    }
    return mappings;
}

// The program's shared memory of at least `bytes`, as inodes of the memory file system: a
// System V segment it created (mapped or not yet) or an anonymous file it maps.
std::set<unsigned long> SharedMemoryOf(pid_t program, std::size_t bytes) {
    std::set<unsigned long> found;
    for (const SystemSegment& s : SystemSegments())
        if (s.creator == program && s.bytes >= bytes) found.insert(static_cast<unsigned long>(s.id));
    for (const SharedMapping& m : SharedMappings(program))
        if (m.bytes >= bytes) found.insert(m.inode);
    return found;
}

enum class Dies { Program, Server, Both };

struct LifetimeCase {
    const char* name;
    // The first shared memory of at least this size is the moment of death: a page catches the
    // start-up's bands, the screen's size the warm-up's memory. (Smaller is the toolkit's own:
    // its connection asks whether the server shares memory with a one-byte System V segment that
    // it marks for removal only after a round trip; killed in between, that one stays behind, and
    // it is not capture memory.)
    std::size_t atLeast;
    Dies dies;
};

void PrintTo(const LifetimeCase& c, std::ostream* out) { *out << c.name; }

class CaptureMemoryLifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(CaptureMemoryLifetime, NothingOutlivesAProgramOrServerKilledAsTheMemoryAppears) {
    PixelmothSession session(PrivateDesktop::Options{kScreen});
    const pid_t server = session.Desktop().ServerId();
    session.Launch();
    const pid_t program = session.Program().Id();

    const Dies dies = GetParam().dies;
    std::set<unsigned long> memory;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((memory = SharedMemoryOf(program, GetParam().atLeast)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kLookInterval);
    ASSERT_FALSE(memory.empty()) << "the program made no such shared memory";
    if (dies != Dies::Server) kill(program, SIGKILL);
    if (dies != Dies::Program) kill(server, SIGKILL);

    // Without its server the program ends by itself.
    ASSERT_TRUE(session.Program().WaitFor(kPatience).has_value()) << "the program kept running";
    if (dies == Dies::Program) {
        // The server lets go of a client's memory once it has seen the client go. All of the
        // program's shared memory counts, not only what the watch saw first.
        const std::set<unsigned long> programs = SharedMemoryOf(program, 0);
        memory.insert(programs.begin(), programs.end());
        auto serverHolds = [&] {
            std::vector<std::string> held;
            for (const SharedMapping& m : SharedMappings(server))
                if (memory.count(m.inode) != 0) held.push_back(m.name + " " + std::to_string(m.inode));
            return held;
        };
        const auto letGo = std::chrono::steady_clock::now() + kPatience;
        while (!serverHolds().empty() && std::chrono::steady_clock::now() < letGo)
            std::this_thread::sleep_for(kLookInterval);
        EXPECT_EQ(serverHolds(), std::vector<std::string>{}) << "the server still maps the program's memory";
    }

    std::vector<std::string> left;
    for (const SystemSegment& s : SystemSegments()) {
        if (s.creator != program || s.markedForRemoval) continue;
        left.push_back(std::to_string(s.id) + " (" + std::to_string(s.bytes) + " bytes, " + std::to_string(s.attachments) +
                       " attached)");
        // Not to be left on the machine by a failing run.
        shmctl(s.id, IPC_RMID, nullptr);
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << "System V segments of the program left behind";
}

INSTANTIATE_TEST_SUITE_P(Deaths, CaptureMemoryLifetime,
                         ::testing::Values(LifetimeCase{"BandsProgram", kPage, Dies::Program},
                                           LifetimeCase{"BandsServer", kPage, Dies::Server},
                                           LifetimeCase{"BandsBoth", kPage, Dies::Both},
                                           LifetimeCase{"WarmUpProgram", kScreenBytes, Dies::Program},
                                           LifetimeCase{"WarmUpServer", kScreenBytes, Dies::Server},
                                           LifetimeCase{"WarmUpBoth", kScreenBytes, Dies::Both}),
                         [](const ::testing::TestParamInfo<LifetimeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
