/*
 * Turns base64 text into pixels in three steps, each of which ends the work when it fails: text to
 * bytes, inflating in place where the bytes are compressed, then decoding by signature.
 */
#include "engine/assets/EmbeddedImage.h"

#include <vector>

#include "engine/assets/codecs/Base64.h"
#include "engine/assets/codecs/Inflate.h"
#include "engine/assets/codecs/Png.h"
#include "engine/assets/codecs/Tiff.h"

namespace engine {

namespace {

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits, DecodedImage& out,
                 std::string* error)
{
    if (isPng(bytes)) return decodePngImage(bytes, limits, out, error);
    if (isTiff(bytes)) return decodeTiff(bytes, limits, out, error);
    return fail(error, "the image is neither a PNG nor a TIFF");
}

// The size test counts blanks and line breaks as well, hence its wide margin: with maxBytes at
// 1000, text is refused once its estimate passes 8096 bytes.
bool decodeEmbeddedImage(std::string_view base64, const ImageLimits& limits, DecodedImage& out, std::string* error)
{
    // Base64 never shrinks below three quarters: refuse hopeless text unread.
    if (base64.size() / 4 * 3 > 4 * limits.maxBytes + 4096) return fail(error, "the image data is too large");
    std::vector<unsigned char> bytes = decodeBase64(base64, error);
    if (bytes.empty()) return false;
    if (!inflateIfCompressed(bytes, limits.maxBytes, error)) return false;
    return decodeImage(bytes, limits, out, error);
}

}  // namespace engine
