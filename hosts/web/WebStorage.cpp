#include "hosts/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace {

// clang-format off
// The value under the key (malloc'd), or null with *status 0 (no value) or 1
// (the storage failed: the result is then the reason, malloc'd).
EM_JS(char*, storageGet, (const char* key, int* status), {
    var text;
    try {
        text = window.localStorage.getItem(UTF8ToString(key));
        HEAP32[status >> 2] = 0;
        if (text === null) return 0;
        // A storage of the browser's own making may answer with another type.
        if (typeof text !== "string") throw new TypeError("the stored value is not text but of type " + typeof text);
    } catch (e) {
        HEAP32[status >> 2] = 1;
        text = String(e && e.name ? e.name + ": " + e.message : e).slice(0, 200);
    }
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// Null when it landed, else the reason (malloc'd).
EM_JS(char*, storageSet, (const char* key, const char* text, int length), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text, length));
        return 0;
    } catch (e) {
        var why = String(e && e.name ? e.name + ": " + e.message : e).slice(0, 200);
        var size = lengthBytesUTF8(why) + 1;
        var out = _malloc(size);
        stringToUTF8(why, out, size);
        return out;
    }
});
// clang-format on

struct Free {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

std::optional<std::string> LocalStorage::read(std::string_view key, std::string* problem)
{
    int status = 0;
    const std::unique_ptr<char, Free> got(storageGet(std::string(key).c_str(), &status));
    if (status != 0) {
        if (problem) *problem = got ? got.get() : "the storage cannot be read";
        return std::nullopt;
    }
    if (!got) return std::nullopt;
    return std::string(got.get());
}

bool LocalStorage::write(std::string_view key, std::string_view text, std::string* problem)
{
    const std::unique_ptr<char, Free> why(storageSet(std::string(key).c_str(), text.data(), static_cast<int>(text.size())));
    if (!why) return true;
    if (problem) *problem = why.get();
    return false;
}
