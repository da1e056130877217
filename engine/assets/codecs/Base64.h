#pragma once
// Base64 text to its bytes: blanks and line breaks allowed, the padding
// optional.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The bytes of base64 text, or empty with *error set.
std::vector<unsigned char> decodeBase64(std::string_view text, std::string* error);

}  // namespace engine
