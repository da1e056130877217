/*
 * Decodes base64 in one pass, gathering six bits a character and emitting three bytes for every
 * four characters. Blanks are skipped, and any character after padding other than a blank or
 * another '=' is refused. An empty result is the sign of failure, so text with no data in it is
 * reported as an error too.
 */
#include "engine/assets/codecs/Base64.h"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string shown(unsigned char c)
{
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", c);
    return buf;
}
}  // namespace

std::vector<unsigned char> decodeBase64(std::string_view text, std::string* error)
{
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int have = 0, padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isBlank(c)) continue;
        if (c == '=') {
            ++padding;
            // Padding may only fill up a group that has at least two characters. "TQ=" and "TQ=="
            // pass, while "TQ===" and "TWFu=" are refused.
            if (have < 2 || have + padding > 4) {
                fail(error, "not base64: misplaced '=' at character " + std::to_string(i + 1));
                return {};
            }
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding > 0) {
            // Positions count from 1 and include the blanks skipped so far.
            fail(error, "not base64: " + shown(c) + " at character " + std::to_string(i + 1));
            return {};
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            // The casts keep the low eight bits of each shift. "TWFu" gives 19, 22, 5, 46, packed
            // as 0x4D616E, so the bytes are 4D, 61 and 6E.
            out.push_back(static_cast<unsigned char>(group >> 16));
            out.push_back(static_cast<unsigned char>(group >> 8));
            out.push_back(static_cast<unsigned char>(group));
            group = 0;
            have = 0;
        }
    }
    // A last group of two or three characters, padded or not.
    if (have == 1) {
        fail(error, "not base64: the text ends in the middle of a byte");
        return {};
    }
    if (have == 2) {
        // Two characters hold 12 bits, of which the lowest four are dropped: "TQ" gives 19 * 64 +
        // 16 = 1232, and 1232 >> 4 = 77. Three hold 18 bits and drop two.
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (have == 3) {
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
    if (out.empty()) fail(error, "the image data is empty");
    return out;
}

}  // namespace engine
