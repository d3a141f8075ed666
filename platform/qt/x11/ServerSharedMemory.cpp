#include "platform/qt/x11/ServerSharedMemory.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace qtdesktop {

bool ServerSharedMemory::Offered(xcb_connection_t* connection) {
    // Descriptors travel only over a local socket; tried over TCP (a remote or forwarded
    // display) the connection would break.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.ss_family != AF_UNIX)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    const bool offered =
        version != nullptr && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    return offered;
}

std::unique_ptr<ServerSharedMemory> ServerSharedMemory::Attach(xcb_connection_t* connection, std::size_t bytes) {
    if (bytes == 0) return nullptr;
    const int file = memfd_create("pixelmoth-capture", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    void* memory = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    // Only advice: where the system gives shared memory huge pages on request, fewer faults.
    madvise(memory, bytes, MADV_HUGEPAGE);
    // From here on the mappings hold the memory.
    const std::uint32_t segment = AttachFile(connection, file);
    close(file);
    if (segment == 0) {
        munmap(memory, bytes);
        return nullptr;
    }
    return std::unique_ptr<ServerSharedMemory>(new ServerSharedMemory(connection, memory, bytes, segment));
}

std::uint32_t ServerSharedMemory::AttachFile(xcb_connection_t* connection, int file) {
    // The connection closes the descriptor it sends.
    const int sent = dup(file);
    if (sent < 0) return 0;
    const std::uint32_t segment = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, sent, 0));
    if (error != nullptr || xcb_connection_has_error(connection) != 0) {
        std::free(error);
        return 0;
    }
    return segment;
}

ServerSharedMemory::~ServerSharedMemory() {
    // The server's mapping is its own: ours can go before the server has read the detach.
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    munmap(memory_, bytes_);
}

}  // namespace qtdesktop
