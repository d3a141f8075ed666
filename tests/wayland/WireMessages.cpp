/*
 * Cuts incoming Wayland bytes into messages and queues outgoing ones, with file descriptors kept
 * in order beside them. Reader and writer both move a start offset through a buffer, and Compact
 * reclaims what lies behind it. The reader gives all descriptors it holds to the next message it
 * cuts; the writer ties each batch to an absolute stream position, which compaction leaves valid.
 * NextPiece and Sent each work out the piece afresh, so nothing may be queued between them, or
 * Sent could close descriptors that never left.
 */
#include "WireMessages.h"

#include <unistd.h>

#include <cstring>

namespace waylandfilter {

namespace {

std::uint32_t ReadWord(const std::uint8_t* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Drops a consumed prefix once it is the larger part of the buffer, so that a long stream does
// not keep every byte it ever held.
void Compact(std::vector<std::uint8_t>& buffer, std::size_t& start) {
    if (start == buffer.size()) {
        buffer.clear();
        start = 0;
    } else if (start > 4096 && start * 2 > buffer.size()) {
        // Fewer bytes move down than are dropped: with start at 5000 of 9000, 4000 move; at 5000
        // of 12000 nothing happens yet.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
        start = 0;
    }
}

}  // namespace

Descriptors& Descriptors::operator=(Descriptors&& other) noexcept {
    if (this != &other) {
        Close();
        fds_ = std::move(other.fds_);
        // A moved-from vector has unspecified contents, and a number left in it would be closed a
        // second time by the destructor.
        other.fds_.clear();
    }
    return *this;
}

void Descriptors::Append(Descriptors&& other) {
    fds_.insert(fds_.end(), other.fds_.begin(), other.fds_.end());
    other.fds_.clear();
}

void Descriptors::Close() {
    for (int fd : fds_) close(fd);
    fds_.clear();
}

std::optional<std::uint32_t> WireMessage::Word(std::size_t index) const {
    const std::size_t offset = kHeaderSize + 4 * index;
    if (offset + 4 > bytes.size()) return std::nullopt;
    return ReadWord(bytes.data() + offset);
}

std::optional<std::pair<std::string, std::size_t>> WireMessage::String(std::size_t index) const {
    const auto length = Word(index);
    if (!length) return std::nullopt;
    // A null string: no bytes follow.
    if (*length == 0) return std::make_pair(std::string(), index + 1);
    const std::size_t offset = kHeaderSize + 4 * (index + 1);
    // The length counts the terminating zero: "abc" has length 4 and fills one word, "abcd" has 5
    // and fills two. Testing the length alone first keeps the sum from wrapping where size_t has
    // 32 bits.
    if (*length > bytes.size() || offset + *length > bytes.size() || bytes[offset + *length - 1] != 0)
        return std::nullopt;
    const std::size_t words = (*length + 3) / 4;
    return std::make_pair(std::string(reinterpret_cast<const char*>(bytes.data() + offset), *length - 1),
                          index + 1 + words);
}

std::vector<std::uint8_t> EncodeMessage(std::uint32_t object, std::uint16_t opcode,
                                        const std::vector<std::uint8_t>& arguments) {
    // The size has only the upper 16 bits, so header and arguments together must stay below 65536
    // bytes. Four argument bytes with opcode 2 give 0x000C0002.
    const std::uint32_t header[2] = {object, static_cast<std::uint32_t>((kHeaderSize + arguments.size()) << 16) | opcode};
    std::vector<std::uint8_t> bytes(kHeaderSize + arguments.size());
    std::memcpy(bytes.data(), header, kHeaderSize);
    if (!arguments.empty()) std::memcpy(bytes.data() + kHeaderSize, arguments.data(), arguments.size());
    return bytes;
}

void AppendWord(std::vector<std::uint8_t>& arguments, std::uint32_t word) {
    const std::size_t at = arguments.size();
    arguments.resize(at + sizeof word);
    std::memcpy(arguments.data() + at, &word, sizeof word);
}

void AppendString(std::vector<std::uint8_t>& arguments, const std::string& text) {
    AppendWord(arguments, static_cast<std::uint32_t>(text.size() + 1));
    arguments.insert(arguments.end(), text.begin(), text.end());
    // Terminator and padding in one step: one zero after "abc", four after "abcd".
    arguments.resize(arguments.size() + 4 - text.size() % 4, 0);
}

void MessageReader::Add(const std::uint8_t* data, std::size_t size, Descriptors fds) {
    buffer_.insert(buffer_.end(), data, data + size);
    fds_.Append(std::move(fds));
}

std::optional<WireMessage> MessageReader::Next() {
    if (Pending() < kHeaderSize) return std::nullopt;
    const std::uint8_t* at = buffer_.data() + start_;
    const std::uint32_t sizeAndOpcode = ReadWord(at + 4);
    const std::size_t size = sizeAndOpcode >> 16;
    // Checked before waiting for the body, so that a bad header fails at once. Nothing is
    // consumed, so a further call throws again.
    if (size < kHeaderSize || size % 4 != 0)
        throw WireError("a message of " + std::to_string(size) + " bytes, which the wire format does not allow");
    if (Pending() < size) return std::nullopt;
    WireMessage message;
    message.object = ReadWord(at);
    message.opcode = static_cast<std::uint16_t>(sizeAndOpcode & 0xFFFF);
    message.bytes.assign(at, at + size);
    message.fds = std::move(fds_);
    start_ += size;
    Compact(buffer_, start_);
    return message;
}

void MessageWriter::Add(const std::vector<std::uint8_t>& bytes, Descriptors fds) {
    // Taken before the bytes go in: with position_ 100 and 20 bytes pending, the batch is due at
    // 120.
    if (!fds.Empty()) batches_.push_back({position_ + PendingBytes(), std::move(fds)});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void MessageWriter::AddDescriptors(Descriptors fds) {
    if (!fds.Empty()) batches_.push_back({position_ + PendingBytes(), std::move(fds)});
}

std::pair<std::size_t, std::uint64_t> MessageWriter::PieceExtent() const {
    std::size_t count = 0;
    std::size_t fdCount = 0;
    for (const Batch& batch : batches_) {
        // Those due with the first byte go whatever their number; later ones while they fit.
        const bool due = batch.position <= position_;
        // With 20 descriptors due at byte 0 and 10 at byte 40, the second batch stays behind and
        // the piece ends at 40. Only a batch not yet due is left behind, so the piece has at least
        // one byte while bytes wait.
        if (!due && fdCount + batch.fds.Count() > kMaxFdsPerPiece) break;
        fdCount += batch.fds.Count();
        ++count;
    }
    // The bytes stop where the first batch left behind is due.
    const std::uint64_t end = count < batches_.size() ? batches_[count].position : position_ + PendingBytes();
    return {count, end};
}

MessageWriter::Piece MessageWriter::NextPiece() const {
    Piece piece;
    if (PendingBytes() == 0) return piece;
    const auto [count, end] = PieceExtent();
    piece.data = bytes_.data() + start_;
    piece.size = static_cast<std::size_t>(end - position_);
    for (std::size_t i = 0; i < count; ++i)
        piece.fds.insert(piece.fds.end(), batches_[i].fds.Fds().begin(), batches_[i].fds.Fds().end());
    return piece;
}

void MessageWriter::Sent(std::size_t sentBytes) {
    if (sentBytes == 0) return;
    // Counted before position_ moves, since a new position changes which batches are due. They go
    // even after a partial send, as descriptors travel with the first byte.
    const std::size_t count = PieceExtent().first;
    // The peer holds its own copies now.
    for (std::size_t i = 0; i < count; ++i) batches_.pop_front();
    start_ += sentBytes;
    position_ += sentBytes;
    Compact(bytes_, start_);
}

}  // namespace waylandfilter
