// Feeds arbitrary bytes to the headless driver's script reader. An accepted
// script must hold only lines the driver can run as they stand: times that
// never go back, the verb's own argument count and well-formed arguments. And
// writing the lines out again must give a script that reads back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "hosts/headless/Script.h"

namespace {

// Parses the input as a script and checks each accepted line against rules kept here, apart from
// the reader. The lines are then written back as text, parsed again and compared field by field. A
// refusal must instead carry a message and a line number that lies within the input. A broken rule
// aborts, so the fuzzer reports the input as a crash.
void check(bool ok)
{
    if (!ok) std::abort();
}

// One verb with its spelling in a script and its exact argument count, which checkLines holds each
// parsed line to.
struct VerbRule {
    headless::Verb verb;
    const char* name;
    std::size_t args;
};

// Written out here rather than taken from the reader, so that a change to the
// reader's table shows up as a finding.
constexpr VerbRule kRules[] = {
    {headless::Verb::Tap, "tap", 2},
    {headless::Verb::Down, "down", 2},
    {headless::Verb::Move, "move", 2},
    {headless::Verb::Up, "up", 2},
    {headless::Verb::Key, "key", 1},
    {headless::Verb::Pad, "pad", 1},
    {headless::Verb::Background, "background", 0},
    {headless::Verb::Foreground, "foreground", 0},
    {headless::Verb::Dialog, "dialog", 1},
    {headless::Verb::VideoClosed, "video-closed", 0},
    {headless::Verb::Dump, "dump", 0},
    {headless::Verb::Screenshot, "screenshot", 1},
    {headless::Verb::End, "end", 0},
};

// A verb without a row aborts, so one added to the reader alone is found as soon as an accepted
// script uses it.
const VerbRule& ruleFor(headless::Verb verb)
{
    for (const VerbRule& r : kRules) {
        if (r.verb == verb) return r;
    }
    std::abort();
}

bool pointerVerb(headless::Verb v)
{
    return v == headless::Verb::Tap || v == headless::Verb::Down || v == headless::Verb::Move ||
           v == headless::Verb::Up;
}

// An empty word, or one with a separator inside, would not survive being joined with spaces and
// split again, so the round trip relies on this.
bool plainWord(const std::string& w)
{
    if (w.empty()) return false;
    for (char c : w) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// Seventeen significant digits bring back the same double, so times can be compared with == after
// rereading.
std::string formatTime(double t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", t);
    return buffer;
}

void checkLines(const std::vector<headless::ScriptLine>& lines, int lineCount)
{
    // Line numbers count from 1 and must rise strictly, so starting at 0 lets the first line pass.
    // Times may repeat but not fall.
    int lastNumber = 0;
    double lastTime = 0;
    for (const headless::ScriptLine& line : lines) {
        check(line.lineNumber > lastNumber && line.lineNumber <= lineCount);
        check(std::isfinite(line.time) && line.time >= 0 && line.time >= lastTime);
        const VerbRule& rule = ruleFor(line.verb);
        check(line.verbText == rule.name);
        // Must come before the branches below, which index the arguments without checking the
        // count again.
        check(line.args.size() == rule.args);
        for (const std::string& a : line.args) check(plainWord(a));
        if (pointerVerb(line.verb)) {
            const auto x = headless::parseNumber(line.args[0]);
            const auto y = headless::parseNumber(line.args[1]);
            check(x && y && std::fabs(*x) <= 1e7 && std::fabs(*y) <= 1e7);
            // The line keeps floats while the text is parsed as double, so the same rounding is
            // applied before comparing.
            check(line.x == static_cast<float>(*x) && line.y == static_cast<float>(*y));
        } else if (line.verb == headless::Verb::Key) {
            const std::string& k = line.args[0];
            static const std::set<std::string> kKeys = {"back", "tab",  "shift-tab", "up", "down", "left", "right",
                                                        "enter", "space", "1", "2", "3", "4", "a", "b", "c", "d"};
            check(kKeys.count(k) == 1);
            // Shortcuts are exactly the one-character keys: "3" must give the shortcut '3', while
            // "tab" must give some other press.
            check((line.press == headless::Press::Shortcut) == (k.size() == 1));
            if (line.press == headless::Press::Shortcut) check(line.shortcut == k[0]);
        } else if (line.verb == headless::Verb::Pad) {
            const std::string& b = line.args[0];
            check(b == "a" || b == "b" || b == "up" || b == "down" || b == "left" || b == "right");
            // "a" is a shortcut as a key but must not be one as a pad button.
            check(line.press != headless::Press::Shortcut && line.press != headless::Press::Next &&
                  line.press != headless::Press::Previous);
        } else if (line.verb == headless::Verb::Dialog) {
            const std::string& a = line.args[0];
            check(a == "confirm" || a == "decline" || a == "dismiss");
        } else if (line.verb == headless::Verb::Screenshot) {
            const std::string& f = line.args[0];
            // Five characters leave at least one before ".png", and the size test also keeps the
            // subtraction from wrapping on shorter names.
            check(f.size() >= 5 && f.substr(f.size() - 4) == ".png");
        }
        lastNumber = line.lineNumber;
        lastTime = line.time;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Starts at 1 because text without a newline is still one line; "a\n" counts as two.
    int lineCount = 1;
    for (char c : text) lineCount += c == '\n';

    headless::ScriptError error;
    const auto lines = headless::parseScript(text, &error);
    if (!lines) {
        // A refusal names a line of the file and says what is wrong with it.
        check(error.lineNumber >= 1 && error.lineNumber <= lineCount && !error.message.empty());
        return 0;
    }
    checkLines(*lines, lineCount);

    std::string rewritten;
    for (const headless::ScriptLine& line : *lines) {
        // Uses single spaces and one line per command, so the original spacing and any lines that
        // gave no command are gone.
        rewritten += formatTime(line.time) + " " + line.verbText;
        for (const std::string& a : line.args) rewritten += " " + a;
        rewritten += "\n";
    }
    const auto reread = headless::parseScript(rewritten, nullptr);
    check(reread && reread->size() == lines->size());
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const headless::ScriptLine& a = (*lines)[i];
        const headless::ScriptLine& b = (*reread)[i];
        check(b.lineNumber == static_cast<int>(i) + 1);
        check(a.time == b.time && a.verb == b.verb && a.args == b.args && a.x == b.x && a.y == b.y);
        check(a.press == b.press && a.shortcut == b.shortcut);
    }
    return 0;
}
