#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The Wayland wire format as the filter needs it: a stream of messages, each a header of the
// object id and (size << 16 | opcode) in host byte order, the size counting the header; file
// descriptors travel beside the bytes and are owed to messages only by their order.
namespace waylandfilter {

// A message that breaks the wire format; the connection it came on cannot go on.
struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// File descriptors held until they are handed on; those still held are closed on destruction.
class Descriptors {
public:
    Descriptors() = default;
    explicit Descriptors(std::vector<int> fds) : fds_(std::move(fds)) {}
    ~Descriptors() { Close(); }
    Descriptors(Descriptors&& other) noexcept : fds_(std::move(other.fds_)) { other.fds_.clear(); }
    Descriptors& operator=(Descriptors&& other) noexcept;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    const std::vector<int>& Fds() const { return fds_; }
    bool Empty() const { return fds_.empty(); }
    std::size_t Count() const { return fds_.size(); }
    // Takes over `other`'s descriptors after this one's.
    void Append(Descriptors&& other);
    void Close();

private:
    std::vector<int> fds_;
};

struct WireMessage {
    std::uint32_t object = 0;
    std::uint16_t opcode = 0;
    std::vector<std::uint8_t> bytes;  // the whole message, header included
    // Every descriptor that arrived before the message was whole and not with an earlier one:
    // its own, perhaps also some of later messages.
    Descriptors fds;

    // The argument word at `index` (0 is the first after the header); nothing past the end.
    std::optional<std::uint32_t> Word(std::size_t index) const;
    // The string argument that starts at word `index`, and the index of the word after it.
    std::optional<std::pair<std::string, std::size_t>> String(std::size_t index) const;
};

constexpr std::size_t kHeaderSize = 8;

// The bytes of one message with the given arguments, as a peer writes it.
std::vector<std::uint8_t> EncodeMessage(std::uint32_t object, std::uint16_t opcode,
                                        const std::vector<std::uint8_t>& arguments);
// Argument encodings for EncodeMessage.
void AppendWord(std::vector<std::uint8_t>& arguments, std::uint32_t word);
void AppendString(std::vector<std::uint8_t>& arguments, const std::string& text);

// Cuts a byte stream into messages, whatever pieces it arrives in.
class MessageReader {
public:
    // Bytes as they came from the socket, and the descriptors that came with them.
    void Add(const std::uint8_t* data, std::size_t size, Descriptors fds = {});
    // The next whole message; nothing until all of it is here. Throws WireError on a size that
    // no message can have.
    std::optional<WireMessage> Next();
    // Bytes of a message that has not yet arrived whole.
    std::size_t Pending() const { return buffer_.size() - start_; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    Descriptors fds_;
};

// The bytes and descriptors waiting to be sent on one socket, cut into pieces so that every
// descriptor leaves no later than the first byte it was queued with, and so that a piece carries
// no more descriptors than a receiving peer takes at once where that can be helped.
class MessageWriter {
public:
    // What one receive of libwayland takes at most.
    static constexpr std::size_t kMaxFdsPerPiece = 28;

    // Queues bytes; `fds` go no later than the first of them.
    void Add(const std::vector<std::uint8_t>& bytes, Descriptors fds = {});
    // Queues descriptors to go with whatever bytes come next.
    void AddDescriptors(Descriptors fds);

    struct Piece {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::vector<int> fds;  // still owned by the writer
    };
    // What to send next; empty while no bytes wait.
    Piece NextPiece() const;
    // After sending `sentBytes` of NextPiece() (its descriptors went along when more than zero
    // did): closes the descriptors sent and drops the bytes.
    void Sent(std::size_t sentBytes);
    std::size_t PendingBytes() const { return bytes_.size() - start_; }

private:
    struct Batch {
        std::uint64_t position;  // of the byte in the stream they go with at the latest
        Descriptors fds;
    };
    // How many batches NextPiece sends, and where its bytes stop.
    std::pair<std::size_t, std::uint64_t> PieceExtent() const;

    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0;
    std::uint64_t position_ = 0;  // the stream position of bytes_[start_]
    std::deque<Batch> batches_;
};

}  // namespace waylandfilter
