/*
 * Keeps the language in force in one function-local static, which the text, font and image lookups
 * read on each call; a switch therefore changes only what is looked up afterwards. Launch fills it
 * from the first source that decides: the override, the stored entry, then the device's tags. Here
 * only the player's switch writes the setting, so a language taken from the device is worked out
 * again at the next launch.
 */
#include "game/frame/Language.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/settings/SettingsStore.h"

namespace {

constexpr const char* kLanguageKey = "Language";

Language& inForce()
{
    static Language language = Language::English;
    return language;
}

std::optional<Language>& override()
{
    static std::optional<Language> language;
    return language;
}

// Each unknown stored value is reported once a process, however often the
// game launches.
void reportUnknown(const std::string& value)
{
    // insert reports false for a value already in the set, which is what silences the repeats.
    static std::set<std::string, std::less<>> reported;
    if (!reported.insert(value).second) return;
    constexpr std::size_t kExcerpt = 40;
    const std::string shown = value.size() <= kExcerpt ? value : value.substr(0, kExcerpt) + "...";
    engine::log("settings: \"%s\" names no language the game has (\"%s\"); English is used", kLanguageKey,
                shown.c_str());
}

}  // namespace

Language currentLanguage() { return inForce(); }

void setCurrentLanguage(Language language) { inForce() = language; }

void setLanguageOverride(std::optional<Language> language) { override() = language; }

std::string_view languageCode(Language language) { return language == Language::Hindi ? "hi" : "en"; }

std::optional<Language> languageFromTag(std::string_view tag)
{
    // The primary language subtag, up to the region, encoding or modifier.
    const std::size_t end = tag.find_first_of("-_.@");
    // Without a separator, end is npos and the whole tag is kept. "hi_IN.UTF-8" is cut at index 2
    // to "hi"; "hin-IN" leaves "hin", which the length test below refuses.
    const std::string_view primary = tag.substr(0, end);
    auto is = [&](std::string_view code) {
        if (primary.size() != code.size()) return false;
        for (std::size_t i = 0; i < code.size(); ++i) {
            const char c = primary[i];
            // Only the tag is lowered, so the codes passed to is() must be lower case. "HI"
            // matches "hi".
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != code[i]) return false;
        }
        return true;
    };
    if (is("hi")) return Language::Hindi;
    if (is("en")) return Language::English;
    return std::nullopt;
}

void chooseLanguageAtLaunch()
{
    if (override()) {
        inForce() = *override();
        return;
    }
    const auto& entries = engine::settings().entries();
    if (const auto it = entries.find(kLanguageKey); it != entries.end()) {
        const std::string* stored = std::get_if<std::string>(&it->second);
        // Stricter than the tag parser: a stored "HI" or "hi-IN" counts as unknown, as does an
        // entry that holds no string.
        const std::optional<Language> named =
            stored != nullptr && (*stored == "en" || *stored == "hi") ? languageFromTag(*stored) : std::nullopt;
        if (named) {
            inForce() = *named;
        } else {
            reportUnknown(stored != nullptr ? *stored : std::string("not a text"));
            inForce() = Language::English;
        }
        // Any stored entry, even an unknown one, ends the search; the device's languages count
        // only when there is no entry.
        return;
    }
    // The first of the device's languages that the game has.
    for (const std::string& tag : engine::java().deviceLanguages()) {
        if (const std::optional<Language> language = languageFromTag(tag)) {
            inForce() = *language;
            return;
        }
    }
    inForce() = Language::English;
}

void switchLanguage()
{
    // Changed before storing, because the code written below is read back from the language in
    // force.
    inForce() = inForce() == Language::Hindi ? Language::English : Language::Hindi;
    engine::SettingsStore& store = engine::settings();
    store.setString(kLanguageKey, languageCode(inForce()));
    store.flush();
}

const char* textFont() { return inForce() == Language::Hindi ? "hindifont.ttf" : "commonfont.ttf"; }

float textBoxHeight(float latinHeight)
{
    return inForce() == Language::Hindi ? latinHeight * 1.3f : latinHeight;
}

std::string wordedImage(std::string_view file)
{
    if (inForce() != Language::Hindi) return std::string(file);
    // The suffix goes before the last dot: "PA_call1.png" has it at index 8 and becomes
    // "PA_call1_hi.png".
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return std::string(file) + "_hi";
    return std::string(file.substr(0, dot)) + "_hi" + std::string(file.substr(dot));
}
