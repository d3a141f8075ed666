/*
 * Relays one client's Wayland traffic to the compositor and back, inside a poll loop run by the
 * caller. The caller polls the entries PollFor builds and hands the results to Handle, which reads
 * a socket, splits the bytes into messages, runs them past the filter, queues them on the opposite
 * side and flushes both queues. End of input sets ending_, which stops all reading while the
 * queues drain; finished_ then marks both sockets closed, and Handle does nothing more.
 */
#include "FilteredConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace waylandfilter {

namespace {

// As many descriptors as the kernel passes in one message.
constexpr std::size_t kMaxReceivedFds = 253;
constexpr int kReadsPerTurn = 16;  // then the other connections get their turn

}  // namespace

FilteredConnection::FilteredConnection(int client, int upstream, const std::set<std::string>& hidden)
    : filter_(hidden) {
    client_.fd = client;
    upstream_.fd = upstream;
}

FilteredConnection::~FilteredConnection() { Close(); }

// A finished connection yields fd -1, which poll skips. Reading one side depends on the peer's
// queue, since its messages go there: with 4 MiB owed to the client, the compositor's socket loses
// POLLIN but keeps POLLOUT while anything waits for it.
pollfd FilteredConnection::PollFor(const Side& side, const Side& peer) const {
    pollfd entry{-1, 0, 0};
    if (finished_) return entry;
    entry.fd = side.fd;
    if (side.open && !ending_ && peer.out.PendingBytes() < kBacklogLimit) entry.events |= POLLIN;
    if (side.out.PendingBytes() > 0) entry.events |= POLLOUT;
    return entry;
}

void FilteredConnection::Handle(short clientEvents, short upstreamEvents) {
    if (finished_) return;
    const short readable = POLLIN | POLLHUP | POLLERR;
    try {
        if ((clientEvents & readable) && client_.open && !ending_) {
            const bool more = Receive(client_);
            PassRequests();
            // Set only after the messages from the final read have been queued, so that they still
            // reach the other side. It also keeps the block below from reading in this same call.
            if (!more) ending_ = true;
        }
        if ((upstreamEvents & readable) && upstream_.open && !ending_) {
            const bool more = Receive(upstream_);
            PassEvents();
            if (!more) ending_ = true;
        }
    } catch (const WireError& error) {
        Fail(error.what());
        return;
    }
    // Nothing is owed to a side that has closed.
    for (Side* side : {&client_, &upstream_})
        if (!side->open) side->out = MessageWriter();
    if (!Flush(client_) || !Flush(upstream_)) {
        Close();
        return;
    }
    if (ending_ && client_.out.PendingBytes() == 0 && upstream_.out.PendingBytes() == 0) Close();
}

bool FilteredConnection::Receive(Side& side) {
    for (int turn = 0; turn < kReadsPerTurn; ++turn) {
        std::uint8_t data[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxReceivedFds)];
        iovec vector{data, sizeof data};
        msghdr header{};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(side.fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            side.open = false;
            return false;
        }
        std::vector<int> fds;
        for (cmsghdr* message = CMSG_FIRSTHDR(&header); message != nullptr; message = CMSG_NXTHDR(&header, message)) {
            if (message->cmsg_level != SOL_SOCKET || message->cmsg_type != SCM_RIGHTS) continue;
            // cmsg_len counts the header too: for three 4-byte descriptors it is CMSG_LEN(0) + 12,
            // and 12 / 4 = 3.
            const std::size_t count = (message->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* first = reinterpret_cast<const int*>(CMSG_DATA(message));
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, first + i, sizeof fd);
                fds.push_back(fd);
            }
        }
        Descriptors received(std::move(fds));
        if (header.msg_flags & MSG_CTRUNC) throw WireError("more file descriptors came at once than could be taken");
        if (got == 0) {
            side.open = false;
            return false;
        }
        side.in.Add(data, static_cast<std::size_t>(got), std::move(received));
    }
    // The turn's 16 reads, at most 1 MiB, are used up; whatever is left makes the next poll report
    // the socket again.
    return true;
}

void FilteredConnection::PassRequests() {
    while (auto request = client_.in.Next()) {
        filter_.SeeRequest(*request);
        upstream_.out.Add(request->bytes, std::move(request->fds));
    }
}

void FilteredConnection::PassEvents() {
    while (auto event = upstream_.in.Next()) {
        if (filter_.PassesEvent(*event))
            client_.out.Add(event->bytes, std::move(event->fds));
        else
            // They belong to later events.
            client_.out.AddDescriptors(std::move(event->fds));
    }
}

// Takes the queue's next piece until none is left, telling the queue through Sent how many bytes
// went, since sendmsg may accept only part. A full socket also counts as success: the rest stays
// queued and PollFor asks for POLLOUT.
bool FilteredConnection::Flush(Side& side) {
    for (;;) {
        const MessageWriter::Piece piece = side.out.NextPiece();
        if (piece.size == 0) return true;
        iovec vector{const_cast<std::uint8_t*>(piece.data), piece.size};
        msghdr header{};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        std::vector<char> control;
        if (!piece.fds.empty()) {
            control.assign(CMSG_SPACE(sizeof(int) * piece.fds.size()), 0);
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            cmsghdr* message = CMSG_FIRSTHDR(&header);
            message->cmsg_level = SOL_SOCKET;
            message->cmsg_type = SCM_RIGHTS;
            message->cmsg_len = CMSG_LEN(sizeof(int) * piece.fds.size());
            std::memcpy(CMSG_DATA(message), piece.fds.data(), sizeof(int) * piece.fds.size());
        }
        const ssize_t sent = sendmsg(side.fd, &header, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            return false;
        }
        side.out.Sent(static_cast<std::size_t>(sent));
    }
}

void FilteredConnection::Fail(const std::string& why) {
    failure_ = why;
    Close();
}

void FilteredConnection::Close() {
    // The destructor calls this again after Handle has closed; closing twice could hit a
    // descriptor number reused elsewhere in the process.
    if (finished_) return;
    finished_ = true;
    for (Side* side : {&client_, &upstream_}) {
        side->out = MessageWriter();
        if (side->fd >= 0) close(side->fd);
        side->fd = -1;
    }
}

}  // namespace waylandfilter
