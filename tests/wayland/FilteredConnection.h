#pragma once

#include <poll.h>

#include <set>
#include <string>

#include "GlobalFilter.h"
#include "WireMessages.h"

namespace waylandfilter {

// One client and its own connection to the compositor: requests go up unchanged, events come
// down without the hidden globals, file descriptors travel along both ways. Both sockets are
// non-blocking and owned by it. When either end closes, what is still owed to the other is
// sent and then both are closed.
class FilteredConnection {
public:
    FilteredConnection(int client, int upstream, const std::set<std::string>& hidden);
    ~FilteredConnection();
    FilteredConnection(const FilteredConnection&) = delete;
    FilteredConnection& operator=(const FilteredConnection&) = delete;

    // The poll entries of the client's socket and of the compositor's.
    pollfd ClientPoll() const { return PollFor(client_, upstream_); }
    pollfd UpstreamPoll() const { return PollFor(upstream_, client_); }
    // Acts on what poll reported for the two sockets.
    void Handle(short clientEvents, short upstreamEvents);
    bool Finished() const { return finished_; }
    // Why it ended early, for the log; empty after an ordinary close.
    const std::string& Failure() const { return failure_; }

private:
    struct Side {
        int fd = -1;
        MessageReader in;
        MessageWriter out;
        bool open = true;  // still read from
    };
    // Beyond this many bytes owed to one side, the other is not read from until it drains.
    static constexpr std::size_t kBacklogLimit = 4 << 20;

    pollfd PollFor(const Side& side, const Side& peer) const;
    // Reads what the socket holds; false at its end or on an error.
    bool Receive(Side& side);
    void PassRequests();
    void PassEvents();
    // Sends what the socket takes; false on an error.
    bool Flush(Side& side);
    void Fail(const std::string& why);
    void Close();

    Side client_;
    Side upstream_;
    GlobalFilter filter_;
    bool ending_ = false;
    bool finished_ = false;
    std::string failure_;
};

}  // namespace waylandfilter
