/*
 * Replaces a buffer of gzip or zlib data with its inflated form, told apart by the first two
 * bytes. Output grows by doubling up to one byte past the limit, and the checks after the loop
 * turn the final state into a result or a reason. The caller's buffer changes only on success.
 */
#include "engine/assets/codecs/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace engine {

namespace {

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

std::string sizeText(std::size_t bytes)
{
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool inflateIfCompressed(std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* error)
{
    const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
    // A zlib header names method 8 and a window size of at most 7, and its two bytes as one number
    // divide by 31: 0x789C is 30876 = 31 * 996.
    const bool zlib = bytes.size() >= 2 && (bytes[0] & 0x0f) == 8 && (bytes[0] >> 4) <= 7 &&
                      ((bytes[0] << 8) | bytes[1]) % 31 == 0;
    if (!gzip && !zlib) {
        if (bytes.size() > maxBytes) return fail(error, "the image is larger than " + sizeText(maxBytes));
        return true;
    }
    const char* kind = gzip ? "gzip" : "zlib";
    z_stream z{};
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) return fail(error, "the inflater cannot start");
    // The extra byte tells data of exactly the limit, which is accepted, from data that goes
    // beyond it.
    std::vector<unsigned char> out(std::min<std::size_t>(maxBytes + 1, std::max<std::size_t>(bytes.size() * 4, 4096)));
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(maxBytes + 1, out.size() * 2));
        }
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        // Gzip files may hold several members one after another (as "cat
        // a.gz b.gz" writes them): the data is all of them in turn.
        if (status == Z_STREAM_END && gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
            // The reset keeps the input and output positions, so the next member's data follows on
            // from the last.
            if (inflateReset(&z) != Z_OK) break;
            status = Z_OK;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // input ends before the stream does
        if (status == Z_BUF_ERROR) status = Z_OK;             // output full: grow and go on
    }
    const std::string message = z.msg ? z.msg : "";
    inflateEnd(&z);
    // Tested before the status, since stopping at the limit leaves Z_OK, which would otherwise
    // read as data cut short.
    if (produced > maxBytes) return fail(error, std::string("the ") + kind + " data inflates to more than " + sizeText(maxBytes));
    if (status != Z_STREAM_END) {
        if (status == Z_OK || status == Z_BUF_ERROR) return fail(error, std::string("the ") + kind + " data is cut short");
        return fail(error, std::string("the ") + kind + " data is damaged" + (message.empty() ? "" : ": " + message));
    }
    out.resize(produced);
    bytes.swap(out);
    return true;
}

}  // namespace engine
