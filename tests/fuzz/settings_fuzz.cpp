// Feeds arbitrary bytes to the settings file parser. Whatever parses must come
// back unchanged through the writer, since a flush followed by a load is how
// the game's values survive a restart.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto parsed = engine::parseSettings(bytes, &error);
    if (!parsed) {
        if (error.empty()) std::abort();  // a rejected file must say why
        return 0;
    }
    const std::string written = engine::serializeSettings(*parsed);
    const auto reread = engine::parseSettings(written);
    if (!reread || *reread != *parsed) std::abort();
    return 0;
}
