/*
 * Turns a script's text into typed, checked commands, or into one error that names its line.
 * parseScript cuts the text into lines, skips blank and # lines, and gives the others to
 * parseLine, which checks the time, the verb, the number of arguments and then the arguments,
 * stopping at the first fault. The time of each accepted line is carried to the next, so times in
 * the result never go backwards. One faulty line fails the whole script: the lines parsed before
 * it are dropped.
 */
#include "hosts/headless/Script.h"

#include <cmath>
#include <string>

#include "engine/core/Numbers.h"

namespace headless {

std::optional<double> parseNumber(std::string_view s)
{
    if (s.empty() || s.size() > 64) return std::nullopt;
    for (char c : s) {
        // With e the only letter let through, spellings such as inf, nan or 0x10 are refused
        // before the reader sees them.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    }
    // The same number under every locale (a comma-decimal one would stop
    // the C library's reader at the point).
    if (s.front() == '+') {
        // One plus sign is dropped, so "+5" reads as 5, while "+", "++5" and "+-5" are refused.
        s.remove_prefix(1);
        if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    }
    const auto v = engine::parseDouble(s);
    // Callers get a finite value or nothing, so they can compare it and narrow it without a check
    // of their own.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

namespace {

struct PressWord {
    const char* word;
    Press press;
};

constexpr PressWord kMoves[] = {
    {"up", Press::Up}, {"down", Press::Down}, {"left", Press::Left}, {"right", Press::Right},
};

}  // namespace

// Named keys are tried first, then the four moves, then the one-character shortcuts. The outputs
// are written only on a match, and shortcut only for Press::Shortcut, so a caller's earlier value
// stays otherwise.
bool keyWord(std::string_view word, Press& press, char& shortcut)
{
    static constexpr PressWord kKeys[] = {
        {"back", Press::Back},      {"tab", Press::Next},        {"shift-tab", Press::Previous},
        {"enter", Press::Activate}, {"space", Press::Activate},
    };
    for (const PressWord& k : kKeys) {
        if (word == k.word) {
            press = k.press;
            return true;
        }
    }
    for (const PressWord& k : kMoves) {
        if (word == k.word) {
            press = k.press;
            return true;
        }
    }
    if (word.size() == 1 && ((word[0] >= '1' && word[0] <= '4') || (word[0] >= 'a' && word[0] <= 'd'))) {
        press = Press::Shortcut;
        shortcut = word[0];
        return true;
    }
    return false;
}

// The letters a and b mean something else here than in keyWord: on a pad they activate and go
// back, as keys they are shortcuts.
bool padWord(std::string_view word, Press& press)
{
    if (word == "a" || word == "b") {
        press = word == "a" ? Press::Activate : Press::Back;
        return true;
    }
    for (const PressWord& k : kMoves) {
        if (word == k.word) {
            press = k.press;
            return true;
        }
    }
    return false;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The first `most` words of a line (no more are split out, however long
// the line), and in *count how many it has in all.
std::vector<std::string_view> splitWords(std::string_view line, std::size_t most, std::size_t* count = nullptr)
{
    std::vector<std::string_view> words;
    std::size_t all = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Blanks at the end of the line leave an empty word, which must not be counted.
        if (i == start) continue;
        // Past the limit a word is only counted, and without a count to fill the scan ends there.
        // parseScript's look at the first word thus reads no further than the second, even on a
        // huge line.
        if (words.size() < most) words.push_back(line.substr(start, i - start));
        else if (count == nullptr) break;
        ++all;
    }
    if (count != nullptr) *count = all;
    return words;
}

// A word of the script as a message quotes it: in full when short, else its
// start and its length (a word may be megabytes long); control bytes escaped.
std::string quoted(std::string_view word)
{
    constexpr std::size_t kShown = 32;
    // A word of up to 48 bytes is quoted whole. One of 49 is cut to its first 32 bytes, followed
    // by "(49 bytes)".
    std::size_t shown = word.size() <= kShown + 16 ? word.size() : kShown;
    // Not in the middle of a UTF-8 sequence.
    if (shown < word.size()) {
        while (shown > 0 && (static_cast<unsigned char>(word[shown]) & 0xc0) == 0x80) --shown;
    }
    std::string out = "\"";
    for (const char c : word.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; an escape byte comes
        // out as \x1b.
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    if (shown == word.size()) return out + "\"";
    return out + "...\" (" + std::to_string(word.size()) + " bytes)";
}

struct VerbInfo {
    const char* name;
    Verb verb;
    int args;  // exact count
};

constexpr VerbInfo kVerbs[] = {
    {"tap", Verb::Tap, 2},
    {"down", Verb::Down, 2},
    {"move", Verb::Move, 2},
    {"up", Verb::Up, 2},
    {"key", Verb::Key, 1},
    {"pad", Verb::Pad, 1},
    {"background", Verb::Background, 0},
    {"foreground", Verb::Foreground, 0},
    {"dialog", Verb::Dialog, 1},
    {"video-closed", Verb::VideoClosed, 0},
    {"dump", Verb::Dump, 0},
    {"screenshot", Verb::Screenshot, 1},
    {"end", Verb::End, 0},
};

// Returns false each time, so a check can report and leave in one statement. A null error drops
// the message but still fails.
bool fail(ScriptError* error, int line, std::string message)
{
    if (error) *error = ScriptError{line, std::move(message)};
    return false;
}

// The most arguments a verb takes.
constexpr std::size_t kMostArgs = 2;

// The line must hold at least one word, since words[0] is read unchecked; parseScript has skipped
// blank lines by then. After a failure, out may be partly filled and is not to be used.
bool parseLine(std::string_view raw, int number, double previous, ScriptLine& out, ScriptError* error)
{
    // The time, the verb and its arguments; the rest is only counted.
    std::size_t count = 0;
    const std::vector<std::string_view> words = splitWords(raw, 2 + kMostArgs, &count);
    const auto time = parseNumber(words[0]);
    if (!time || *time < 0) return fail(error, number, "time " + quoted(words[0]) + " is not a non-negative number");
    // Equal times are allowed, so several commands can share one moment.
    if (*time < previous) {
        // Quoted whole without risk of a huge message: parseNumber has accepted the word, so it
        // has at most 64 plain characters.
        return fail(error, number, "time " + std::string(words[0]) + " is smaller than the time of the line before");
    }
    if (words.size() < 2) return fail(error, number, "no verb after the time");
    const VerbInfo* info = nullptr;
    for (const VerbInfo& v : kVerbs) {
        if (words[1] == v.name) info = &v;
    }
    if (info == nullptr) return fail(error, number, "unknown verb " + quoted(words[1]));
    // There are at least two words by now, so this cannot wrap below zero. For "5 tap 1 2 3" four
    // words are kept but count is 5, which gives 3 arguments against the 2 that tap takes.
    const std::size_t given = count - 2;
    if (given != static_cast<std::size_t>(info->args)) {
        return fail(error, number,
                    "\"" + std::string(words[1]) + "\" takes " + std::to_string(info->args) + " argument(s), " +
                        std::to_string(given) + " given");
    }
    out.lineNumber = number;
    out.time = *time;
    out.verb = info->verb;
    out.verbText = std::string(words[1]);
    // The count has matched, so args holds exactly info->args words and the indexing in the cases
    // below stays in range. A verb with more than kMostArgs arguments would need that constant
    // raised, or its last words would be missing here.
    out.args.assign(words.begin() + 2, words.end());
    switch (info->verb) {
    case Verb::Tap:
    case Verb::Down:
    case Verb::Move:
    case Verb::Up: {
        const auto x = parseNumber(out.args[0]);
        const auto y = parseNumber(out.args[1]);
        if (!x || !y || std::fabs(*x) > 1e7 || std::fabs(*y) > 1e7) {
            return fail(error, number, "\"" + out.verbText + "\" needs two numbers X Y");
        }
        out.x = static_cast<float>(*x);
        out.y = static_cast<float>(*y);
        break;
    }
    case Verb::Key:
        if (!keyWord(out.args[0], out.press, out.shortcut)) {
            return fail(error, number,
                        "unknown key " + quoted(out.args[0]) +
                            " (back, tab, shift-tab, up, down, left, right, enter, space, 1 to 4, a to d)");
        }
        break;
    case Verb::Pad:
        if (!padWord(out.args[0], out.press)) {
            return fail(error, number, "unknown pad button " + quoted(out.args[0]) + " (a, b, up, down, left, right)");
        }
        break;
    case Verb::Dialog:
        if (out.args[0] != "confirm" && out.args[0] != "decline" && out.args[0] != "dismiss") {
            return fail(error, number, "dialog takes confirm, decline or dismiss, not " + quoted(out.args[0]));
        }
        break;
    case Verb::Screenshot: {
        const std::string& f = out.args[0];
        // The length test comes first so that size() - 4 cannot wrap, and it also refuses a bare
        // ".png". The ending is case-sensitive: "a.png" passes, "a.PNG" does not.
        if (f.size() < 5 || f.compare(f.size() - 4, 4, ".png") != 0) {
            return fail(error, number, "screenshot needs a file name ending in .png");
        }
        break;
    }
    // The remaining verbs take no arguments, so the count was their whole check.
    default:
        break;
    }
    return true;
}

}  // namespace

std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, ScriptError* error)
{
    std::vector<ScriptLine> lines;
    double previous = 0;
    int number = 0;
    std::size_t pos = 0;
    // The bound includes text.size(), so an empty text is read as one blank line and gives an
    // empty list, not an error.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        ++number;
        pos = nl + 1;
        // Tested before comments are skipped, so a NUL in a # line fails the script too.
        if (raw.find('\0') != std::string_view::npos) {
            fail(error, number, "line holds a NUL byte");
            return std::nullopt;
        }
        const std::vector<std::string_view> first = splitWords(raw, 1);
        // Only a # that starts the first word makes a comment; later in a line it is part of an
        // ordinary word.
        if (first.empty() || first[0][0] == '#') {
            if (nl == text.size()) break;
            continue;
        }
        ScriptLine line;
        if (!parseLine(raw, number, previous, line, error)) return std::nullopt;
        previous = line.time;
        lines.push_back(std::move(line));
        if (nl == text.size()) break;
    }
    return lines;
}

}  // namespace headless
