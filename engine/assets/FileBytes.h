#pragma once
// A file's bytes, read whole (left uninitialised before the read: zeroing
// and freeing a large picture's bytes one by one cost more than decoding it
// in a browser).

#include <cstddef>
#include <memory>
#include <span>

namespace engine {

struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    [[nodiscard]] std::span<const unsigned char> bytes() const { return {data.get(), size}; }
};

}  // namespace engine
