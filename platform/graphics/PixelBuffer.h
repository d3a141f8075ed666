#pragma once

#include <cstddef>
#include <cstdint>

// Memory for the pixel words of one large image, given back when the buffer goes. Fresh memory
// costs a page fault per page on first touch, which dominates the making of a screen-sized image;
// on Linux a large buffer therefore starts on a 2 MiB boundary and asks for transparent huge pages,
// so a 3840 x 2160 image takes 16 faults instead of 8,100. Its words are unspecified until written.
class PixelBuffer {
public:
    PixelBuffer() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit PixelBuffer(std::size_t words);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    std::uint32_t* Data() const { return words_; }
    std::size_t Size() const { return size_; }

private:
    void Release() noexcept;

    std::uint32_t* words_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mappedBytes_ = 0;  // 0 when the memory came from the heap
};
