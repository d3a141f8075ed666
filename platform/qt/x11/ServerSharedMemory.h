#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace qtdesktop {

// Memory this process and the X server share, handed to the server as a file descriptor
// (MIT-SHM 1.2): an anonymous file that lives only in the mappings of the two sides and the
// descriptors that refer to it. Nothing stays behind when either side ends, however it ends,
// at any moment; there is no named System V segment to be removed.
class ServerSharedMemory {
public:
    // Whether the server behind `connection` takes memory as a descriptor: MIT-SHM 1.2 over a
    // local socket.
    static bool Offered(xcb_connection_t* connection);
    // `bytes` of memory attached on `connection`, or null where the server does not take a
    // descriptor or refuses this one, or memory is short.
    static std::unique_ptr<ServerSharedMemory> Attach(xcb_connection_t* connection, std::size_t bytes);
    // Attaches the memory file `file` on `connection` (the descriptor stays ours): its id for the
    // extension's requests, or 0 where the server refuses it.
    static std::uint32_t AttachFile(xcb_connection_t* connection, int file);
    // Detaches it (the request goes out with the connection's next flush) and unmaps our side.
    // The connection must still be open.
    ~ServerSharedMemory();
    ServerSharedMemory(const ServerSharedMemory&) = delete;
    ServerSharedMemory& operator=(const ServerSharedMemory&) = delete;

    void* Memory() const { return memory_; }
    std::size_t Bytes() const { return bytes_; }
    // The attachment's id on its connection, for the extension's requests.
    std::uint32_t Segment() const { return segment_; }

private:
    ServerSharedMemory(xcb_connection_t* connection, void* memory, std::size_t bytes, std::uint32_t segment)
        : connection_(connection), memory_(memory), bytes_(bytes), segment_(segment) {}

    xcb_connection_t* connection_;
    void* memory_;
    std::size_t bytes_;
    std::uint32_t segment_;
};

}  // namespace qtdesktop
