#pragma once
// Gzip and zlib data inflated through zlib, bounded in what it may grow to.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Gzip (every member of it, one after another) or zlib data inflated; any
// other bytes as they are. Refuses data that would inflate beyond `maxBytes`.
bool inflateIfCompressed(std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* error);

}  // namespace engine
