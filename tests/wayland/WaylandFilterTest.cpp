// The Wayland global filter's parts without a compositor: cutting the wire stream into messages,
// which events it keeps from a client, the order in which descriptors leave, and one connection
// between two socket pairs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>

#include "FilteredConnection.h"
#include "GlobalFilter.h"
#include "WireMessages.h"

namespace waylandfilter {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kScreencopy = "zwlr_screencopy_manager_v1";

// The words, then the string where there is one.
Bytes Message(std::uint32_t object, std::uint16_t opcode, const std::vector<std::uint32_t>& words,
              const std::string& text = {}) {
    // An empty text adds no string argument at all, so this helper cannot encode a message whose
    // string is empty.
    Bytes arguments;
    for (std::uint32_t w : words) AppendWord(arguments, w);
    if (!text.empty()) AppendString(arguments, text);
    return EncodeMessage(object, opcode, arguments);
}

// Object 1 is the display. Its request 1 is get_registry and its event 1 is delete_id, so this and
// DeleteId build identical bytes. It is the direction a test feeds them in that tells them apart.
Bytes GetRegistry(std::uint32_t id) { return Message(1, 1, {id}); }
Bytes DeleteId(std::uint32_t id) { return Message(1, 1, {id}); }
// The arguments are the name, the interface string and the version. The string takes a length word
// plus its letters and NUL, padded to whole words: "abc" gives 8 header bytes + 4 + 4 + 4 + 4 =
// 24, "wl_shm_pool" gives 32.
Bytes Global(std::uint32_t registry, std::uint32_t name, const std::string& interface, std::uint32_t version = 1) {
    Bytes arguments;
    AppendWord(arguments, name);
    AppendString(arguments, interface);
    AppendWord(arguments, version);
    return EncodeMessage(registry, 0, arguments);
}
Bytes GlobalRemove(std::uint32_t registry, std::uint32_t name) { return Message(registry, 1, {name}); }

// Runs one encoded message through a fresh reader, so nothing carries over between calls. Bytes
// that fall short of a message throw here, and a message after the first would be ignored.
WireMessage Parsed(const Bytes& bytes) {
    MessageReader reader;
    reader.Add(bytes.data(), bytes.size());
    auto message = reader.Next();
    if (!message) throw std::runtime_error("not a whole message");
    return std::move(*message);
}

// A file with `content`, as a shared memory pool or a keymap travels.
int FileWith(const std::string& content) {
    // The caller gets the descriptor and has to close it or hand it on. Writing leaves the file
    // offset at the end of the content.
    const int fd = memfd_create("wayland-filter-test", MFD_CLOEXEC);
    if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        throw std::runtime_error("memfd failed");
    return fd;
}

std::string ContentOf(int fd) {
    char buffer[256];
    // Reads from offset 0 whatever the current offset is, which matters because FileWith leaves it
    // at the end and a descriptor passed over a socket shares it. Content beyond 256 bytes would
    // be cut off.
    const ssize_t got = pread(fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

Bytes Concatenated(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(WireMessages, TheStreamIsCutIntoWholeMessagesHoweverItArrives) {
    const std::vector<Bytes> messages = {
        GetRegistry(2),
        Global(2, 1, "wl_compositor", 5),
        Global(2, 7, "abc", 1),         // string of three letters: its NUL fills the word
        Global(2, 8, "wl_shm_pool"),    // eleven letters and NUL: exactly three words
        Message(9, 4, {}),              // no arguments
        Message(12, 3, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
    const Bytes stream = Concatenated(messages);
    // The descriptor was sent with the fourth message's bytes.
    std::size_t fourthStart = 0;
    // The first three messages take 12, 36 and 24 bytes, so the fourth starts at byte 72 of a
    // stream of 152.
    for (int i = 0; i < 3; ++i) fourthStart += messages[static_cast<std::size_t>(i)].size();

    // One byte at a time, pieces that split words, pieces as long as a header, pieces that
    // straddle message boundaries, and the whole stream at once.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{13}, stream.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(chunk) + " bytes");
        MessageReader reader;
        std::vector<WireMessage> got;
        std::map<std::size_t, std::size_t> fdsPerMessage;
        const int fd = FileWith("pool");
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t size = std::min(chunk, stream.size() - at);
            // With the piece that holds the fourth message's first byte.
            Descriptors fds;
            // True for exactly one piece in each run. With pieces of 13 bytes it is the one from
            // 65 to 78, which also holds the end of the third message, so the descriptor may come
            // out with that message already.
            if (at <= fourthStart && fourthStart < at + size) fds = Descriptors({fd});
            reader.Add(stream.data() + at, size, std::move(fds));
            // A piece may complete no message or several, so the reader is drained before the next
            // piece is added.
            while (auto message = reader.Next()) {
                if (!message->fds.Empty()) {
                    // The message is not yet in the list, so the list's size is this message's
                    // index.
                    fdsPerMessage[got.size()] += message->fds.Count();
                    EXPECT_EQ(ContentOf(message->fds.Fds().front()), "pool");
                }
                got.push_back(std::move(*message));
            }
        }
        ASSERT_EQ(got.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(got[i].bytes, messages[i]) << "message " << i;
            EXPECT_EQ(got[i].object, Parsed(messages[i]).object);
            EXPECT_EQ(got[i].opcode, Parsed(messages[i]).opcode);
        }
        // Nothing may stay behind once the last message has been cut out.
        EXPECT_EQ(reader.Pending(), 0u);
        // Handed on exactly once, and no later than the message it was sent with.
        ASSERT_EQ(fdsPerMessage.size(), 1u);
        EXPECT_EQ(fdsPerMessage.begin()->second, 1u);
        EXPECT_LE(fdsPerMessage.begin()->first, 3u);
    }
}

TEST(WireMessages, ArgumentsReadBackAndBrokenSizesAreRefused) {
    // The name is word 0 and the string starts at word 1 with its length. Its 26 letters and NUL
    // are padded to 28 bytes, words 2 to 8, so the index returned with the string is 9, where the
    // version stands. Word 10 does not exist.
    const WireMessage global = Parsed(Global(2, 41, kScreencopy, 3));
    EXPECT_EQ(global.Word(0), 41u);
    const auto interface = global.String(1);
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface->first, kScreencopy);
    EXPECT_EQ(global.Word(interface->second), 3u);
    EXPECT_FALSE(global.Word(interface->second + 1)) << "past the end";

    // A string whose length runs past the message, or without its NUL, is no string.
    EXPECT_FALSE(Parsed(Message(2, 0, {5, 400})).String(1));
    // The length of 4 fits the message, but the fourth byte is a letter where the NUL has to be.
    EXPECT_FALSE(Parsed(Message(2, 0, {5, 4, 0x41414141})).String(1));

    // 0 and 4 are smaller than the 8-byte header, 10 and 13 are not multiples of four.
    for (std::uint32_t size : {0u, 4u, 10u, 13u}) {
        SCOPED_TRACE("size " + std::to_string(size));
        Bytes broken;
        AppendWord(broken, 3);
        // The second header word holds the size in its upper half and the opcode, here 0, in its
        // lower half.
        AppendWord(broken, size << 16);
        // More bytes than any of the claimed sizes, so the reader has no reason to wait for more
        // and must judge the size itself.
        broken.resize(16, 0);
        MessageReader reader;
        reader.Add(broken.data(), broken.size());
        EXPECT_THROW(reader.Next(), WireError);
    }
}

TEST(GlobalFilter, HidesTheAnnouncementsAndRemovalsOfHiddenInterfacesOnly) {
    // One filter lives through all the steps, so their order matters: a removal is judged by what
    // was announced before it, and an announcement by which registries are known at that point.
    GlobalFilter filter({kScreencopy, "zxdg_output_manager_v1"});
    struct Step {
        const char* what;
        bool request;
        Bytes bytes;
        bool passes;
    };
    const Step steps[] = {
        {"a global before any registry is known", false, Global(2, 30, kScreencopy), true},
        {"get_registry", true, GetRegistry(2), true},
        {"a global shown", false, Global(2, 1, "wl_compositor", 5), true},
        {"a hidden global", false, Global(2, 2, kScreencopy, 3), false},
        {"another hidden global", false, Global(2, 3, "zxdg_output_manager_v1", 3), false},
        {"a name that only starts like a hidden one", false, Global(2, 4, std::string(kScreencopy) + "_x"), true},
        {"an event of another object with the same arguments", false, Global(5, 6, kScreencopy), true},
        {"the removal of a shown global", false, GlobalRemove(2, 1), true},
        {"the removal of a hidden global", false, GlobalRemove(2, 2), false},
        {"the removal of a global never announced", false, GlobalRemove(2, 99), true},
        {"a second registry", true, GetRegistry(7), true},
        {"a hidden global on the second registry", false, Global(7, 2, kScreencopy, 3), false},
        {"a hidden global announced later", false, Global(7, 12, kScreencopy, 3), false},
        {"its removal on the second registry", false, GlobalRemove(7, 12), false},
        {"the first registry's id freed", false, DeleteId(2), true},
        {"that id now another object's", false, Global(2, 2, kScreencopy, 3), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const WireMessage message = Parsed(step.bytes);
        // A request gets no verdict, it only teaches the filter new registry ids. The expected
        // value in those rows is not compared.
        if (step.request)
            filter.SeeRequest(message);
        else
            EXPECT_EQ(filter.PassesEvent(message), step.passes);
    }
}

TEST(MessageWriter, EveryDescriptorLeavesNoLaterThanItsMessageAndNoPieceCarriesTooMany) {
    // A fixed seed, so a failure comes back with the same messages, descriptors and partial writes
    // on the next run.
    std::mt19937 random(7);
    MessageWriter writer;
    Bytes stream;
    std::map<int, std::size_t> dueAt;  // descriptor -> stream position of its message
    std::vector<int> opened;
    // Every descriptor opens the same device, so the test tells them apart by number. That works
    // because all are opened before the first is sent and closed, so no number is used twice.
    auto openFds = [&](std::size_t count) {
        std::vector<int> fds;
        for (std::size_t i = 0; i < count; ++i) {
            fds.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
            opened.push_back(fds.back());
        }
        return fds;
    };
    // The messages left out are 4, 15, 26, 37, 48 and 59. The last two, 60 and 61, are written, so
    // the descriptors of 59 still have a message to travel with.
    for (std::uint32_t i = 0; i < 62; ++i) {
        const Bytes message = Message(3 + i, 0, std::vector<std::uint32_t>(random() % 20, i));
        // Mostly none or one, now and then many, as a burst of pool and keymap messages brings.
        const std::size_t count = i % 17 == 5 ? 12 : random() % 3 == 0 ? 1 + random() % 2 : 0;
        const std::vector<int> fds = openFds(count);
        // Taken before the message is appended, so this is the position of its first byte. For a
        // message left out it is where the next written one will start.
        for (int fd : fds) dueAt[fd] = stream.size();
        if (i % 11 == 4) {
            // Those of a message left out go with the next one.
            writer.AddDescriptors(Descriptors(fds));
            continue;
        }
        writer.Add(message, Descriptors(fds));
        stream.insert(stream.end(), message.begin(), message.end());
    }

    Bytes sent;
    std::map<int, std::size_t> sentAt;
    // The loop ends when the bytes run out, so descriptors still waiting at that point would show
    // up as missing in the count below.
    while (writer.PendingBytes() > 0) {
        const MessageWriter::Piece piece = writer.NextPiece();
        ASSERT_GT(piece.size, 0u);
        EXPECT_LE(piece.fds.size(), MessageWriter::kMaxFdsPerPiece);
        // The socket takes all of it, part of it, or nothing.
        const std::size_t taken = random() % 4 == 0 ? 0 : random() % 2 == 0 ? piece.size : 1 + random() % piece.size;
        // A socket passes descriptors along with the first byte it accepts, even when it takes
        // just part of the piece. When it takes nothing they have not left, and the writer has to
        // offer them again.
        if (taken > 0) {
            for (int fd : piece.fds) {
                EXPECT_EQ(sentAt.count(fd), 0u) << "sent twice";
                sentAt[fd] = sent.size();
            }
            sent.insert(sent.end(), piece.data, piece.data + taken);
        }
        // Reported even when it is zero. The piece's data has been copied by now, since the writer
        // may let go of it here.
        writer.Sent(taken);
    }
    EXPECT_EQ(sent, stream);
    EXPECT_EQ(sentAt.size(), dueAt.size()) << "every descriptor is sent";
    for (const auto& [fd, due] : dueAt) {
        ASSERT_EQ(sentAt.count(fd), 1u);
        EXPECT_LE(sentAt[fd], due) << "descriptor " << fd << " left after the first byte of its message";
    }
    // Once sent, they are closed here.
    for (int fd : opened) EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " left open";
}

// One connection between a client's socket pair and a compositor's, run until nothing moves.
class FilteredConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        int clientPair[2], upstreamPair[2];
        // The test holds one end of each pair, as the client and as the compositor, and the
        // connection gets the two ends between them.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, clientPair), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, upstreamPair), 0);
        app_ = clientPair[0];
        compositor_ = upstreamPair[1];
        // Just the connection's ends are made non-blocking. The test's own ends stay blocking, so
        // that Send can expect a whole write.
        for (int fd : {clientPair[1], upstreamPair[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        connection_ = std::make_unique<FilteredConnection>(clientPair[1], upstreamPair[0], std::set<std::string>{kScreencopy});
    }
    // A test that closes one of its ends early has to set it to -1, or the number would be closed
    // a second time here. The other two ends are left to the connection.
    void TearDown() override {
        for (int fd : {app_, compositor_})
            if (fd >= 0) close(fd);
    }

    // Returns when the connection is finished or after three polls in a row without an event,
    // about 60 ms of quiet. Any event starts the count again.
    void Pump() {
        for (int idle = 0; idle < 3 && !connection_->Finished();) {
            // Asked anew each round, because what the connection waits for can change with every
            // call of Handle.
            pollfd entries[2] = {connection_->ClientPoll(), connection_->UpstreamPoll()};
            if (poll(entries, 2, 20) <= 0) {
                ++idle;
                continue;
            }
            idle = 0;
            connection_->Handle(entries[0].revents, entries[1].revents);
        }
    }

    // Takes over the descriptors it is given: they are closed here after sending, while the kernel
    // keeps the files open for the receiver.
    static void Send(int fd, const Bytes& bytes, std::vector<int> fds = {}) {
        iovec vector{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        msghdr header{};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
        if (!fds.empty()) {
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            cmsghdr* message = CMSG_FIRSTHDR(&header);
            message->cmsg_level = SOL_SOCKET;
            message->cmsg_type = SCM_RIGHTS;
            // The length leaves out the padding that the space includes, so the receiver can work
            // out the number of descriptors from it.
            message->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            std::memcpy(CMSG_DATA(message), fds.data(), sizeof(int) * fds.size());
        }
        ASSERT_EQ(sendmsg(fd, &header, MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        for (int sent : fds) close(sent);
    }

    // Owns the descriptors it has collected and closes them when it goes, so a test that stops at
    // a failed assertion leaks none.
    struct Received {
        Bytes bytes;
        // Each descriptor with the stream position of the first byte that came with it.
        std::vector<std::pair<int, std::size_t>> fds;
        bool ended = false;
        ~Received() {
            for (auto [fd, at] : fds) close(fd);
        }
    };
    static void ReceiveAll(int fd, Received& into) {
        for (;;) {
            std::uint8_t data[4096];
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 32)];
            iovec vector{data, sizeof data};
            msghdr header{};
            header.msg_iov = &vector;
            header.msg_iovlen = 1;
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            const ssize_t got = recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
            if (got <= 0) {
                // Zero bytes means the other side has closed. A negative result, as when nothing
                // is waiting, also stops the reading but does not count as the end.
                into.ended = got == 0;
                return;
            }
            for (cmsghdr* m = CMSG_FIRSTHDR(&header); m != nullptr; m = CMSG_NXTHDR(&header, m)) {
                // What follows the control header is an array of descriptors, so its length
                // divided by the size of an int is their number.
                const std::size_t count = (m->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int received = -1;
                    std::memcpy(&received, CMSG_DATA(m) + i * sizeof(int), sizeof(int));
                    // Recorded before the bytes of this read are appended, so the position is that
                    // of the first byte that came with the descriptor.
                    into.fds.emplace_back(received, into.bytes.size());
                }
            }
            into.bytes.insert(into.bytes.end(), data, data + got);
        }
    }

    int app_ = -1;
    int compositor_ = -1;
    std::unique_ptr<FilteredConnection> connection_;
};

TEST_F(FilteredConnectionTest, PassesBothWaysWithDescriptorsLessTheHiddenGlobalsAndEndsWithTheCompositor) {
    // A request cut in two, its pool's descriptor with the first part.
    const Bytes requests = Concatenated({GetRegistry(2), Message(4, 0, {5, 4096})});
    // The first part is the whole 12-byte get_registry and 5 bytes of the next header, so not even
    // that message's size is known yet when the descriptor arrives.
    const std::size_t cut = GetRegistry(2).size() + 5;
    Send(app_, Bytes(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(cut)), {FileWith("pool")});
    Pump();
    Send(app_, Bytes(requests.begin() + static_cast<std::ptrdiff_t>(cut), requests.end()));
    Pump();
    Received upstream;
    ReceiveAll(compositor_, upstream);
    EXPECT_EQ(upstream.bytes, requests);
    // One descriptor, although its message came in two parts with a pause between them.
    ASSERT_EQ(upstream.fds.size(), 1u);
    EXPECT_EQ(ContentOf(upstream.fds[0].first), "pool");

    // The events, as the compositor writes them: a keymap's descriptor goes with its event,
    // behind a hidden global that is left out.
    const Bytes shm = Global(2, 1, "wl_shm");
    const Bytes hidden = Global(2, 2, kScreencopy, 3);
    const Bytes keymap = Message(9, 0, {1, 6});
    const Bytes seat = Global(2, 3, "wl_seat", 7);
    const Bytes error = Message(1, 0, {4, 1}, "invalid");
    // All three events go in one write, so the descriptor reaches the filter with the first byte
    // of the first event, well ahead of its own.
    Send(compositor_, Concatenated({shm, hidden, keymap}), {FileWith("keymap")});
    Pump();
    // The removal must be dropped as well, because name 2 was hidden in the write before. The
    // client would otherwise hear of a global it was never told about.
    Send(compositor_, Concatenated({GlobalRemove(2, 2), seat, error}));
    // It goes away after its last word, which the client must still get.
    close(compositor_);
    compositor_ = -1;
    Pump();
    EXPECT_TRUE(connection_->Finished());
    // A compositor that closes its connection in the ordinary way ends it without a failure.
    EXPECT_EQ(connection_->Failure(), "");

    Received down;
    ReceiveAll(app_, down);
    EXPECT_EQ(down.bytes, Concatenated({shm, keymap, seat, error}));
    EXPECT_TRUE(down.ended) << "the client's connection is closed after the compositor's";
    ASSERT_EQ(down.fds.size(), 1u);
    EXPECT_EQ(ContentOf(down.fds[0].first), "keymap");
    // The first event takes 28 bytes and the hidden one is gone, so the keymap event starts at
    // byte 28 of what the client reads.
    EXPECT_LE(down.fds[0].second, shm.size()) << "the descriptor came after the first byte of its event";
}

TEST_F(FilteredConnectionTest, AClientThatLeavesHasItsLastRequestsDeliveredAndItsCompositorConnectionClosed) {
    const Bytes requests = Concatenated({GetRegistry(2), Message(3, 1, {8})});
    Send(app_, requests);
    // Closed before the connection has run at all, so it finds the requests and the hang-up
    // together and has to forward the requests before it closes.
    close(app_);
    app_ = -1;
    Pump();
    EXPECT_TRUE(connection_->Finished());
    Received upstream;
    ReceiveAll(compositor_, upstream);
    EXPECT_EQ(upstream.bytes, requests);
    EXPECT_TRUE(upstream.ended);
}

TEST_F(FilteredConnectionTest, BrokenWireFromTheCompositorEndsTheConnection) {
    Bytes broken;
    AppendWord(broken, 1);
    // A claimed size of 4 cannot even hold the header. All 8 header bytes are there, so the
    // connection can tell at once.
    AppendWord(broken, 4u << 16);
    Send(compositor_, broken);
    Pump();
    EXPECT_TRUE(connection_->Finished());
    // Unlike an ordinary close, this end leaves a reason behind.
    EXPECT_NE(connection_->Failure(), "");
    Received down;
    ReceiveAll(app_, down);
    // None of the broken message reaches the client, which just sees its connection close.
    EXPECT_TRUE(down.bytes.empty());
    EXPECT_TRUE(down.ended);
}

}  // namespace
}  // namespace waylandfilter
