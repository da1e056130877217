/*
 * Runs the game without a window from command-line options, either by a script of timed inputs or
 * by random play. The command line is checked first, then the script is read and parsed, and the
 * trace output is opened last, so a bad option or script ends the run before a trace file is
 * touched. The script player starts a session and steps the director at a fixed 60 frames a second
 * of virtual time, feeding in the lines that are due before each update. The session has to be
 * ended while the trace writer still exists, because the engine holds a pointer to it until the
 * end of the run.
 */
#include "hosts/headless/Driver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "hosts/Session.h"
#include "hosts/StandInJava.h"
#include "hosts/headless/Dump.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/Press.h"
#include "hosts/headless/Screenshot.h"
#include "hosts/headless/Script.h"
#include "hosts/headless/TraceWriter.h"

namespace headless {

namespace {

constexpr double kFrame = 1.0 / 60.0;

const char* kUsage =
    "usage: quizzaro --headless [--script FILE] [--trace FILE] [--until SECONDS]\n"
    "                           [--arc4random LIST] [--date YYYY-MM-DD]\n"
    "                           [--settings FILE] [--assets DIR] [--java-missing LIST] [--quiet]\n"
    "                           [--language en|hi]\n"
    "                           [--monkey SEED [--games N]]\n";

// Takes a whole string of decimal digits up to max. Empty text, a sign, a space, trailing
// characters and a number too big for 64 bits all give nothing, so callers need no checks of their
// own.
std::optional<std::uint64_t> parseUnsigned(std::string_view s, std::uint64_t max)
{
    std::uint64_t v = 0;
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops quietly at the first character it cannot use, so "12x" is refused only
    // because p has not reached the end.
    if (ec != std::errc() || p != s.data() + s.size() || v > max) return std::nullopt;
    return v;
}

// Takes exactly ten characters, zeros included: "2024-02-09" passes and "2024-2-9" does not. The
// length check comes first, which keeps the fixed indexes and substrings in range.
std::optional<engine::LocalDate> parseDate(std::string_view s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto y = parseUnsigned(s.substr(0, 4), 9999);
    auto m = parseUnsigned(s.substr(5, 2), 12);
    auto d = parseUnsigned(s.substr(8, 2), 31);
    if (!y || !m || !d || *m < 1 || *d < 1 || *y < 1) return std::nullopt;
    // February stands at its leap-year length here and is cut to 28 below for other years: 2000
    // and 2024 keep 29 days, 1900 and 2023 do not.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    const int maxDay = *m == 2 && !leap ? 28 : kDays[*m - 1];
    if (static_cast<int>(*d) > maxDay) return std::nullopt;
    return engine::LocalDate{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
}

std::string readAll(std::istream& in) { return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}; }

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options o;
    // Gives back nullopt so that each check can store its message and leave in one return
    // statement; error may be null.
    const auto bad = [&](const std::string& msg) {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") continue;
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        static const std::set<std::string> kValued = {"--script", "--trace", "--until", "--arc4random", "--date",
                                                      "--settings", "--assets", "--java-missing", "--monkey", "--games",
                                                      "--language"};
        // Checked before the value is looked for, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (kValued.count(a) == 0) return bad("unknown option '" + a + "'");
        if (i + 1 >= args.size()) return bad("option '" + a + "' needs a value");
        // Moves i past the value, which is taken as it stands even if it begins with dashes. An
        // option given twice keeps its last value.
        const std::string& v = args[++i];
        if (a == "--script") o.script = v;
        else if (a == "--trace") o.trace = v;
        else if (a == "--settings") o.settings = v;
        else if (a == "--assets") o.assets = v;
        else if (a == "--java-missing") o.javaMissing = v;
        else if (a == "--language") {
            if (v != "en" && v != "hi") return bad("option '--language' needs 'en' or 'hi', not '" + v + "'");
            o.language = v;
        }
        else if (a == "--until") {
            auto t = parseNumber(v);
            if (!t || *t < 0 || *t > 1e7) return bad("option '--until' needs a number of seconds, not '" + v + "'");
            o.until = *t;
        } else if (a == "--arc4random") {
            o.arc4random.clear();
            std::size_t pos = 0;
            // The bound includes v.size() so that an empty piece at the end is still parsed and
            // refused. For "1,2" pos goes 0, 2, 4 and the loop ends with two numbers; for "1," pos
            // reaches 2, the piece is empty and the option is bad.
            while (pos <= v.size()) {
                std::size_t comma = v.find(',', pos);
                if (comma == std::string::npos) comma = v.size();
                auto n = parseUnsigned(std::string_view(v).substr(pos, comma - pos), UINT32_MAX);
                if (!n) {
                    return bad("option '--arc4random' needs comma-separated unsigned 32-bit numbers, not '" + v + "'");
                }
                o.arc4random.push_back(static_cast<std::uint32_t>(*n));
                pos = comma + 1;
            }
        } else if (a == "--date") {
            o.date = parseDate(v);
            if (!o.date) return bad("option '--date' needs a date YYYY-MM-DD, not '" + v + "'");
        } else if (a == "--monkey") {
            auto n = parseUnsigned(v, UINT64_MAX);
            if (!n) return bad("option '--monkey' needs an unsigned seed, not '" + v + "'");
            o.monkeySeed = *n;
        } else if (a == "--games") {
            auto n = parseUnsigned(v, 100000000);
            if (!n || *n == 0) return bad("option '--games' needs a positive count, not '" + v + "'");
            o.monkeyGames = *n;
        }
    }
    return o;
}

namespace {

// Runs the game by the script until the clock reaches `until`, an end line or
// the game ends the app.
int runScript(const Options& opt, const std::vector<ScriptLine>& lines, TraceWriter& trace)
{
    auto java = std::make_unique<StandInJava>([&] {
        std::set<std::string, std::less<>> missing;
        for (auto& m : splitList(opt.javaMissing)) missing.insert(m);
        return missing;
    }());
    // Kept because ownership moves into startSession below, while the dialog and video lines of
    // the script still need to reach this object.
    StandInJava* stand = java.get();

    SessionConfig cfg;
    cfg.assetFolders = opt.assets.empty() ? ::defaultAssetFolders() : std::vector<std::string>{opt.assets};
    cfg.settingsFile = opt.settings;
    cfg.arc4random = opt.arc4random;
    cfg.date = opt.date;
    cfg.quiet = opt.quiet;
    cfg.language = opt.language;
    // Set before the trace is attached, so that whatever the launch itself writes is stamped 0.
    trace.setTime(0);
    engine::setTrace(&trace);
    startSession(cfg, std::move(java));

    engine::Director& director = engine::Director::instance();
    engine::EventDispatcher& events = director.eventDispatcher();
    std::size_t next = 0;
    bool pendingTapEnd = false;
    engine::Vec2 tapPoint;
    bool stop = false;
    int status = 0;
    std::vector<std::string> screenshots;
    // Turns y over within a height of 640, as the dispatcher is given points measured from the
    // opposite edge: a script y of 100 becomes 540.
    const auto view = [](float x, float y) { return engine::Vec2(x, 640.0f - y); };

    for (std::uint64_t k = 1; !stop && !director.hasEnded(); ++k) {
        // Multiplied out from the frame number instead of summed, so rounding errors do not pile
        // up over a long run. Frame 1 starts at 0 and frame 61 at 1 second.
        const double clock = static_cast<double>(k - 1) * kFrame;
        // The small tolerance keeps a rounding error from adding a frame: with until at 1, exactly
        // 60 frames run, and with 0 none.
        if (clock >= opt.until - 1e-9) break;
        trace.setTime(clock);
        // A tap is let go one frame after it began, before that frame's own input, so the game
        // gets one update with the finger down.
        if (pendingTapEnd) {
            pendingTapEnd = false;
            events.touchEnded(0, tapPoint);
        }
        // Plays the lines in list order once their time has come; one that falls between frames
        // waits for the next, so 0.51 is played at 31/60, about 0.517. A line that stops the run
        // or ends the app keeps the rest from being played.
        while (next < lines.size() && lines[next].time <= clock + 1e-9 && !stop && !director.hasEnded()) {
            const ScriptLine& l = lines[next++];
            nlohmann::ordered_json args = nlohmann::ordered_json::array();
            const bool point = l.verb == Verb::Tap || l.verb == Verb::Down || l.verb == Verb::Move || l.verb == Verb::Up;
            if (point) args = {TraceWriter::round3(l.x), TraceWriter::round3(l.y)};
            else args = l.args;
            // Written before the input is delivered, so that in the trace it stands ahead of what
            // the game does in answer.
            trace.write("input", {{"verb", l.verbText}, {"args", std::move(args)}});
            // A touch hides the keyboard focus.
            if (point) director.focus().hide();
            switch (l.verb) {
            case Verb::Tap:
                tapPoint = view(l.x, l.y);
                events.touchBegan(0, tapPoint);
                pendingTapEnd = true;
                break;
            case Verb::Down: events.touchBegan(0, view(l.x, l.y)); break;
            case Verb::Move: events.touchMoved(0, view(l.x, l.y)); break;
            case Verb::Up: events.touchEnded(0, view(l.x, l.y)); break;
            case Verb::Key:
            case Verb::Pad: deliverPress(l.press, l.shortcut); break;
            case Verb::Background:
                if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
                break;
            case Verb::Foreground:
                if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
                break;
            case Verb::Dialog: {
                auto& open = stand->openDialogs();
                if (open.empty()) break;
                // The id is copied and the entry removed before the game is told, since pop_back
                // destroys the entry and the callback may change the list. With no dialog open the
                // line does nothing beyond its trace entry.
                const std::string id = open.back().id;
                open.pop_back();
                const int which = l.args[0] == "confirm" ? -1 : l.args[0] == "decline" ? -2 : 0;
                trace.native("alertDidDismiss", {id, which});
                if (auto& fn = engine::nativeMethods().alertDidDismiss) fn(id, which);
                break;
            }
            case Verb::VideoClosed:
                // Cleared before the callback, so that a new request made during it would not be
                // wiped out.
                stand->videoRequested = false;
                trace.native("callSetRewardedVideoClosed", {true});
                if (auto& fn = engine::nativeMethods().setRewardedVideoClosed) fn(true);
                break;
            case Verb::Dump:
                if (auto* scene = director.getRunningScene()) trace.write("dump", {{"nodes", dumpScene(*scene)}});
                break;
            // Held back until after this frame's update, unlike a dump, which describes the scene
            // as it is before the update.
            case Verb::Screenshot: screenshots.push_back(l.args[0]); break;
            case Verb::End: stop = true; break;
            }
        }
        if (stop || director.hasEnded()) break;
        // What the update writes is stamped with the end of the frame: in frame 1 input carries 0
        // and the update 1/60.
        trace.setTime(static_cast<double>(k) * kFrame);
        director.update(kFrame);
        for (const std::string& file : screenshots) {
            std::string err;
            if (!saveScreenshot(file, &err)) {
                std::fprintf(stderr, "quizzaro: screenshot %s failed: %s\n", file.c_str(), err.c_str());
                // A failed screenshot does not stop the run, but it makes the exit status 1.
                status = 1;
            }
        }
        screenshots.clear();
    }
    std::fflush(nullptr);
    endSession();
    // Detached only after the session has ended, so the teardown can still be traced, and before
    // the caller destroys the writer.
    engine::setTrace(nullptr);
    return status;
}

}  // namespace

// Returns 0 on success or for help, 2 for a bad option or script, and 1 when the trace cannot be
// opened or the run itself fails.
int runFromCommandLine(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for ahead of parsing, so help is shown even next to options that would be refused.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::string error;
    auto opt = parseOptions(args, &error);
    if (!opt) {
        std::fprintf(stderr, "quizzaro: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    std::vector<ScriptLine> lines;
    if (!opt->script.empty()) {
        std::string text;
        if (opt->script == "-") {
            text = readAll(std::cin);
        } else {
            // Binary mode hands the parser the file's bytes unchanged, without line-end
            // translation on Windows.
            std::ifstream in(opt->script, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "quizzaro: cannot read script '%s'\n", opt->script.c_str());
                return 2;
            }
            text = readAll(in);
        }
        ScriptError se;
        auto parsed = parseScript(text, &se);
        if (!parsed) {
            std::fprintf(stderr, "quizzaro: script %s line %d: %s\n", opt->script.c_str(), se.lineNumber,
                         se.message.c_str());
            return 2;
        }
        lines = std::move(*parsed);
    }

    std::FILE* out = stdout;
    if (opt->trace != "-") {
        out = std::fopen(opt->trace.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "quizzaro: cannot write trace '%s'\n", opt->trace.c_str());
            return 1;
        }
    }
    TraceWriter trace(out);
    int status = 0;
    // Tests whether a seed was given, not its value, so seed 0 also starts random play. A script
    // given along with it must still parse, but its lines are not played.
    if (opt->monkeySeed) status = runMonkey(*opt, trace);
    else status = runScript(*opt, lines, trace);
    if (out != stdout) std::fclose(out);
    return status;
}

}  // namespace headless
