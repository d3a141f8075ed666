#include "platform/graphics/PixelBuffer.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

// Below one huge page the heap serves as well and wastes nothing.
bool WorthHugePages(std::size_t bytes) { return bytes >= kHugePage; }

std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }
#endif

}  // namespace

PixelBuffer::PixelBuffer(std::size_t words) : size_(words) {
    if (words == 0) return;
    if (words > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    [[maybe_unused]] const std::size_t bytes = words * sizeof(std::uint32_t);
#if defined(__linux__)
    if (WorthHugePages(bytes)) {
        // Mapped one huge page larger than needed, then trimmed to a 2 MiB-aligned start and a
        // length of whole small pages, so no huge page is half used.
        const std::size_t length = RoundUp(bytes, kPage);
        const std::size_t reserved = length + kHugePage;
        void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        auto* begin = static_cast<char*>(mapped);
        auto* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(begin), kHugePage));
        if (aligned > begin) munmap(begin, static_cast<std::size_t>(aligned - begin));
        char* end = begin + reserved;
        if (aligned + length < end) munmap(aligned + length, static_cast<std::size_t>(end - (aligned + length)));
        // Only advice: without huge pages the memory works the same, one fault per small page.
        madvise(aligned, length, MADV_HUGEPAGE);
        words_ = reinterpret_cast<std::uint32_t*>(aligned);
        mappedBytes_ = length;
        return;
    }
#endif
    words_ = new std::uint32_t[words];
}

PixelBuffer::~PixelBuffer() { Release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        words_ = std::exchange(other.words_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    }
    return *this;
}

void PixelBuffer::Release() noexcept {
    if (words_ == nullptr) return;
#if defined(__linux__)
    if (mappedBytes_ != 0) {
        munmap(words_, mappedBytes_);
        words_ = nullptr;
        return;
    }
#endif
    delete[] words_;
    words_ = nullptr;
}
