#pragma once

#include <cstddef>
#include <string>

#include "platform/streaming/DescribedComponent.h"

// Writes a component as a form description that FormLoader reads back to the same state: its
// published properties in the platform's order (AllProperties), each only where its storage rule
// asks, the properties of object-valued ones by dotted names, then its DescribedChildren() as
// nested objects. Two spaces indent each level; strings longer than a line are split with '+'.
class DescriptionWriter {
public:
    static constexpr std::size_t kStringPieceLength = 64;
    static constexpr std::size_t kBytesPerLine = 32;

    static std::string Write(const DescribedComponent& root);
};
