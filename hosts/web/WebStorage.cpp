#include "hosts/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace {

// clang-format off
// The value under the key (malloc'd, `*length` bytes and a NUL after them:
// the value itself can hold NULs), or null with *status 0 (no value), 1 (the
// storage failed: the result is then the reason, malloc'd, when there was
// memory for it) or 2 (no memory for the value).
EM_JS(char*, storageGet, (const char* key, int* status, int* length), {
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
    var size = lengthBytesUTF8(text);
    var out = _malloc(size + 1);
    if (!out) {
        if (HEAP32[status >> 2] === 0) HEAP32[status >> 2] = 2;
        return 0;
    }
    stringToUTF8(text, out, size + 1);
    HEAP32[length >> 2] = size;
    return out;
});
// Stores `length` bytes of `text`, NULs included. 0 when it landed, else 1
// with the reason in *why (malloc'd; null when there was no memory for it).
EM_JS(int, storageSet, (const char* key, const char* text, int length, char** why), {
    HEAP32[why >> 2] = 0;
    try {
        // UTF8ToString stops at a NUL: decode the parts between them. (No
        // backslash escapes here: this build's EM_JS cannot carry them.)
        var value = "";
        var at = text;
        var end = text + length;
        for (;;) {
            var nul = HEAPU8.indexOf(0, at);
            if (nul < 0 || nul >= end) break;
            value += UTF8ToString(at, nul - at) + String.fromCharCode(0);
            at = nul + 1;
        }
        value += UTF8ToString(at, end - at);
        window.localStorage.setItem(UTF8ToString(key), value);
        return 0;
    } catch (e) {
        var reason = String(e && e.name ? e.name + ": " + e.message : e).slice(0, 200);
        var size = lengthBytesUTF8(reason) + 1;
        var out = _malloc(size);
        if (out) {
            stringToUTF8(reason, out, size);
            HEAP32[why >> 2] = out;
        }
        return 1;
    }
});
// Another tab wrote the key (or cleared the storage: no key).
EM_JS(void, storageWatch, (const char* key), {
    var name = UTF8ToString(key);
    window.addEventListener("storage", function (e) {
        if (e.storageArea !== window.localStorage || (e.key !== null && e.key !== name)) return;
        if (Module["_quizzaro_settings_changed"]) Module["_quizzaro_settings_changed"]();
    });
});
// clang-format on

struct Free {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

std::optional<std::string> LocalStorage::read(std::string_view key, std::string* problem)
{
    int status = 0;
    int length = 0;
    const std::unique_ptr<char, Free> got(storageGet(std::string(key).c_str(), &status, &length));
    if (status != 0) {
        if (problem) {
            *problem = got ? std::string(got.get()) : status == 2 ? "no memory to read the value into"
                                                                   : "the storage cannot be read";
        }
        return std::nullopt;
    }
    if (!got) return std::nullopt;
    return std::string(got.get(), static_cast<std::size_t>(length));
}

bool LocalStorage::write(std::string_view key, std::string_view text, std::string* problem)
{
    char* reason = nullptr;
    const int failed = storageSet(std::string(key).c_str(), text.data(), static_cast<int>(text.size()), &reason);
    const std::unique_ptr<char, Free> why(reason);
    if (failed == 0) return true;
    if (problem) *problem = why ? std::string(why.get()) : "the storage refused it (no memory for the reason)";
    return false;
}

void watchOtherTabs(const char* key) { storageWatch(key); }

// Another tab of the game wrote the settings: what it changed comes in, so
// that this tab neither shows nor saves back what it had before.
extern "C" EMSCRIPTEN_KEEPALIVE void quizzaro_settings_changed()
{
    if (auto* store = dynamic_cast<engine::TextSettings*>(&engine::settings())) store->refresh();
}
