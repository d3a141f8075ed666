#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/TPersistent.h"

// An icon as a description stores it: the bytes of an icon file.
class TIcon : public TPersistent {
public:
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    const std::vector<std::uint8_t>& Data() const { return data_; }
    void SetData(std::vector<std::uint8_t> data) { data_ = std::move(data); }
    bool Empty() const { return data_.empty(); }

private:
    std::vector<std::uint8_t> data_;
};
