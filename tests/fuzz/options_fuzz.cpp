// Feeds arbitrary argument lists, one argument a line, to the headless
// driver's command-line reader. An accepted option set must hold values in
// their documented ranges, and writing it out as arguments again must read
// back the same set, numbers included.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/Driver.h"

namespace {

// Splits the input into arguments at newlines and parses them, then checks either the refusal's
// message or the ranges of the accepted values. Accepted options are turned back into arguments,
// parsed again and compared field by field. A broken rule aborts, which the fuzzer reports as a
// crash together with the input, and unlike assert this also works in builds with NDEBUG.
void check(bool ok)
{
    if (!ok) std::abort();
}

bool realDay(const engine::LocalDate& d)
{
    // The month has to be proved in range before it indexes the table below.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year by the 400 rule and 1900 is not, so 1900-02-29 compares 29 with 28 and
    // fails.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

// Seventeen significant digits bring back the same double, which the exact comparison in same()
// needs: 0.1 is written as 0.10000000000000001.
std::string exact(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string isoDate(const engine::LocalDate& d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

// Optional fields are written only when set, so that an absent date or seed is still absent after
// rereading.
std::vector<std::string> writeOut(const headless::Options& o)
{
    std::vector<std::string> args = {"--script", o.script, "--trace", o.trace, "--settings", o.settings,
                                     "--assets", o.assets, "--java-missing", o.javaMissing,
                                     "--until", exact(o.until),
                                     "--games", std::to_string(o.monkeyGames)};
    if (o.quiet) args.emplace_back("--quiet");
    if (!o.arc4random.empty()) {
        std::string list;
        // The comma is skipped while the list is empty, so 7 and 9 give "7,9".
        for (std::uint32_t n : o.arc4random) list += (list.empty() ? "" : ",") + std::to_string(n);
        args.insert(args.end(), {"--arc4random", list});
    }
    if (o.date) args.insert(args.end(), {"--date", isoDate(*o.date)});
    if (o.monkeySeed) args.insert(args.end(), {"--monkey", std::to_string(*o.monkeySeed)});
    return args;
}

bool same(const headless::Options& a, const headless::Options& b)
{
    // The dates are dereferenced only once both are known to be present; two absent dates count as
    // equal.
    const bool sameDate = a.date.has_value() == b.date.has_value() &&
                          (!a.date || (a.date->year == b.date->year && a.date->month == b.date->month &&
                                       a.date->day == b.date->day));
    return a.script == b.script && a.trace == b.trace && a.until == b.until && a.arc4random == b.arc4random &&
           sameDate && a.settings == b.settings && a.assets == b.assets && a.javaMissing == b.javaMissing &&
           a.quiet == b.quiet && a.monkeySeed == b.monkeySeed && a.monkeyGames == b.monkeyGames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t pos = 0;
    // Letting pos equal the size gives a trailing newline its empty last argument: "a\n" becomes
    // "a" and "". Empty input gives no arguments.
    while (pos <= text.size() && !text.empty()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        args.emplace_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }

    std::string error;
    const auto options = headless::parseOptions(args, &error);
    if (!options) {
        // A refusal quotes the option it is about.
        check(!error.empty() && error.find('\'') != std::string::npos);
        return 0;
    }
    const headless::Options& o = *options;
    check(std::isfinite(o.until) && o.until >= 0 && o.until <= 1e7);
    check(o.monkeyGames >= 1 && o.monkeyGames <= 100000000);
    check(!o.date || realDay(*o.date));

    std::string error2;
    const auto reread = headless::parseOptions(writeOut(o), &error2);
    check(reread && same(*reread, o));
    return 0;
}
