#include "engine/text/Script.h"

namespace engine {

namespace {

enum class Kind { Neutral, Latin, Devanagari };

// Decodes one code point at `pos` and moves past it; a stray or cut byte
// counts as one code point of its own (U+FFFD, neutral).
char32_t next(std::string_view s, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if (pos + static_cast<std::size_t>(i) >= s.size() || (byte(pos + static_cast<std::size_t>(i)) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(pos + static_cast<std::size_t>(i)) & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool isDevanagari(char32_t c)
{
    return (c >= 0x0900 && c <= 0x097F)     // Devanagari
           || (c >= 0xA8E0 && c <= 0xA8FF)  // Devanagari Extended
           || (c >= 0x1CD0 && c <= 0x1CFF);  // Vedic Extensions
}

Kind kindOf(char32_t c)
{
    if (isDevanagari(c)) return Kind::Devanagari;
    if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Kind::Latin : Kind::Neutral;
    // Latin-1's signs, combining marks, general punctuation (with the zero
    // width joiners), currency signs, letterlike and number forms, arrows,
    // mathematical operators, shapes (the dotted circle), U+FFFD.
    if (c <= 0xBF || c == 0xD7 || c == 0xF7) return Kind::Neutral;
    if (c >= 0x0300 && c <= 0x036F) return Kind::Neutral;
    if (c >= 0x2000 && c <= 0x2BFF) return Kind::Neutral;
    if (c >= 0xFE00 && c <= 0xFE0F) return Kind::Neutral;
    if (c == 0xFEFF || c == 0xFFFD) return Kind::Neutral;
    return Kind::Latin;
}

}  // namespace

bool hasDevanagari(std::string_view utf8)
{
    for (std::size_t pos = 0; pos < utf8.size();) {
        // Every Devanagari code point is three bytes starting E0 A4/A5,
        // EA A3 or E1 B3: skip plain ASCII quickly.
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (isDevanagari(next(utf8, pos))) return true;
    }
    return false;
}

std::vector<ScriptRun> scriptRuns(std::string_view utf8)
{
    std::vector<ScriptRun> runs;
    std::size_t pos = 0;
    bool open = false;  // the last run has its script (not only leading neutrals)
    while (pos < utf8.size()) {
        const std::size_t at = pos;
        const Kind kind = kindOf(next(utf8, pos));
        const std::size_t len = pos - at;
        if (runs.empty()) {
            runs.push_back({at, len, kind == Kind::Devanagari ? Script::Devanagari : Script::Latin});
            open = kind != Kind::Neutral;
            continue;
        }
        ScriptRun& last = runs.back();
        if (kind == Kind::Neutral) {
            last.length += len;
            continue;
        }
        const Script script = kind == Kind::Devanagari ? Script::Devanagari : Script::Latin;
        if (!open) {
            // Leading neutrals take the script of the first letter.
            last.script = script;
            last.length += len;
            open = true;
        } else if (script == last.script) {
            last.length += len;
        } else {
            runs.push_back({at, len, script});
        }
    }
    return runs;
}

const char* scriptTag(Script script) { return script == Script::Devanagari ? "Deva" : "Zzzz"; }

}  // namespace engine
