/*
 * Drives the game through the headless program and reads back what happened. A Script collects
 * timed input lines, play() runs them under a fixed random seed, and the Game it returns holds the
 * trace that the time, sound, log and dump readers search. The free functions then pick nodes out
 * of one dump. ladderFor() builds on all of this: it finds the right options for a seed by playing
 * the game again and again, one question further each time, and caches them for the whole process.
 * Input times are snapped to the 60 Hz grid as they are added, so dumps have to be looked up at
 * grid times too.
 */
#include "tests/scenarios/PlayScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace scenario {

namespace {

// Nine decimals keep a frame time such as 1/60 = 0.016666667 far closer to its frame than to a
// neighbour.
std::string fmt(double t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9f", t);
    return buf;
}

// Both ends count, with a microsecond of slack, so an event exactly on a bound is not lost to
// floating-point rounding.
bool within(double t, double from, double to) { return t >= from - 1e-6 && t <= to + 1e-6; }

}  // namespace

// For example, 6.41 s is frame 384.6, which rounds to 385 and gives 6.416667 s.
double onFrame(double t) { return std::round(t * 60.0) / 60.0; }

// Snaps the time on adding, so two lines less than a frame apart can end up with equal times;
// text() then keeps them in the order they were added.
Script& Script::line(double t, const std::string& verbAndArgs)
{
    lines_.emplace_back(onFrame(t), verbAndArgs);
    return *this;
}

Script& Script::tap(double t, Point p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "tap %.1f %.1f", p.x, p.y);
    return line(t, buf);
}

Script& Script::dump(double t) { return line(t, "dump"); }

Script& Script::back(double t) { return line(t, "key back"); }

// Sorts a copy, which leaves the script free to take more lines afterwards.
std::string Script::text() const
{
    auto sorted = lines_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [t, l] : sorted) out += fmt(t) + " " + l + "\n";
    return out;
}

Script launchIntoGame()
{
    Script s;
    // The main menu's play button has come to rest by then.
    s.tap(1.5, {940, 355});
    return s;
}

// A bad exit code is a non-fatal failure: the caller still gets the trace, and its own checks run
// on whatever was written.
Game play(const Script& script, const std::string& seed, double until)
{
    Game r;
    r.trace = runHeadless(script.text(), {"--arc4random", seed, "--until", fmt(until)});
    EXPECT_EQ(r.trace.exitCode, 0) << r.trace.stderrText;
    return r;
}

std::vector<double> Game::sceneTimes(const std::string& name) const { return trace.timesOf("scene", "name", name); }

// With too few entries it records a failure and returns 0, so the test goes on with times counted
// from the start of the run.
double Game::playEntry(std::size_t n) const
{
    const auto t = sceneTimes("Playarea");
    if (n >= t.size()) {
        ADD_FAILURE() << "the play screen was entered " << t.size() << " times, not " << n + 1;
        return 0;
    }
    return t[n];
}

// The 2 ms window is well under a 16.7 ms frame, so it cannot match a neighbouring frame, but t
// has to be on the grid already, as it is not snapped here. A missing dump is a failure and gives
// an empty array, in which the node readers find nothing.
json Game::dumpAt(double t) const
{
    for (const auto& e : trace.of("dump")) {
        if (std::abs(e["t"].get<double>() - t) < 0.002) return e["nodes"];
    }
    ADD_FAILURE() << "no dump at " << t;
    return json::array();
}

std::vector<double> Game::times(const std::string& ev, const std::string& field, const json& value, double from,
                               double to) const
{
    std::vector<double> out;
    for (double t : trace.timesOf(ev, field, value)) {
        if (within(t, from, to)) out.push_back(t);
    }
    return out;
}

std::vector<double> Game::sounds(const std::string& file, double from, double to) const
{
    return times("sound", "file", file, from, to);
}

std::vector<double> Game::logTimes(const std::string& text, double from, double to) const
{
    return times("log", "text", text, from, to);
}

std::vector<std::string> Game::logsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& l : trace.logs()) {
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
}

std::vector<json> nodes(const json& dump, const std::string& owner, const std::string& type)
{
    std::vector<json> out;
    for (const auto& n : dump) {
        if (n.value("owner", "") == owner && n.value("type", "") == type) out.push_back(n);
    }
    return out;
}

json label(const json& dump, const std::string& owner, const std::string& text)
{
    for (const auto& n : nodes(dump, owner, "label")) {
        if (n.value("text", "") == text) return n;
    }
    return nullptr;
}

std::vector<std::string> texts(const json& dump, const std::string& owner)
{
    std::vector<std::string> out;
    for (const auto& n : nodes(dump, owner, "label")) out.push_back(n.value("text", ""));
    return out;
}

std::vector<json> sprites(const json& dump, const std::string& owner, const std::string& image)
{
    std::vector<json> out;
    for (const auto& n : nodes(dump, owner, "sprite")) {
        if (n.value("image", "") == image) out.push_back(n);
    }
    return out;
}

std::vector<json> particles(const json& dump, const std::string& file)
{
    std::vector<json> out;
    for (const auto& n : dump) {
        if (n.value("type", "") == "particles" && n.value("file", "") == file) out.push_back(n);
    }
    return out;
}

// Knows the countdown by its colour alone, so a change of that colour in the game would read as
// "<no timer>".
std::string timerShown(const json& dump)
{
    for (const auto& n : nodes(dump, "Playarea", "label")) {
        if (n["color"] == json::array({255, 99, 71, 255})) return n.value("text", "");
    }
    return "<no timer>";
}

json timerFrame(const json& dump)
{
    const auto frames = sprites(dump, "Playarea", "PA_Timer.png");
    return frames.empty() ? json() : frames.front();
}

// Matches on the start of the image name, so a frame is still found when its picture changes to
// the green, red or yellow one.
std::vector<json> optionFrames(const json& dump)
{
    std::vector<json> out;
    for (const auto& n : nodes(dump, "Playarea", "sprite")) {
        if (n.value("image", "").rfind("PA_AnsBox_", 0) == 0) out.push_back(n);
    }
    return out;
}

// Returns one entry per frame, null included, so that index i here belongs to frame i of
// optionFrames(). A box is x, y, width and height, and a label belongs to the frame its position
// falls in, edges included. The "A:" style letters lie there too and are skipped; if several other
// labels fit, the last one wins.
std::vector<json> optionLabels(const json& dump)
{
    const auto inside = [](const json& n, const json& frame) {
        const auto& b = frame["box"];
        const double x = n["x"].get<double>(), y = n["y"].get<double>();
        return x >= b[0].get<double>() && x <= b[0].get<double>() + b[2].get<double>() && y >= b[1].get<double>() &&
               y <= b[1].get<double>() + b[3].get<double>();
    };
    std::vector<json> out;
    for (const auto& frame : optionFrames(dump)) {
        json found = nullptr;
        for (const auto& n : nodes(dump, "Playarea", "label")) {
            const std::string text = n.value("text", "");
            const bool letter = text.size() == 2 && text[1] == ':';  // "A:" to "D:"
            if (!letter && inside(n, frame)) found = n;
        }
        out.push_back(found);
    }
    return out;
}

// Needs 1 <= n, at least n ready times and n - 1 known right options. With n = 3 it taps at
// ready[0] and ready[1] and returns ready[2]; with n = 1 it adds nothing.
double answerRightUpTo(Script& script, const Ladder& ladder, int n)
{
    for (int q = 1; q < n; ++q) {
        script.tap(ladder.ready[static_cast<std::size_t>(q - 1)], kOption[ladder.right[static_cast<std::size_t>(q - 1)]]);
    }
    return ladder.ready[static_cast<std::size_t>(n - 1)];
}

// The returned reference stays valid while other seeds are added, since map entries do not move. A
// later call with more questions plays only the ones not yet known. Ask for 16 at most, as that is
// how many ready times there are.
const Ladder& ladderFor(const std::string& seed, int questions)
{
    static std::map<std::string, Ladder> cache;
    Ladder& ladder = cache[seed];
    if (ladder.ready.empty()) {
        // Only the entry time is measured; the ready times are sums. Question 3, for example, is
        // ready at entry + 6.4 + 2 * 9.2 = entry + 24.8 s.
        ladder.entry = play(launchIntoGame(), seed, 6).playEntry();
        ladder.ready.push_back(ladder.entry + kFirstTouch);
        for (int q = 1; q < 16; ++q) ladder.ready.push_back(ladder.ready.back() + kNextTouch);
    }

    // One run per question: answer the known ones right and read the next
    // question's right option from the log line written as it comes on.
    for (int n = static_cast<int>(ladder.right.size()) + 1; n <= questions; ++n) {
        Script s = launchIntoGame();
        const double ready = answerRightUpTo(s, ladder, n);
        const Game run = play(s, seed, ready + 0.1);
        const auto logs = run.trace.logs();
        int asked = 0;
        // Starts at 1 because the option's index is read from the line before the match.
        for (std::size_t i = 1; i < logs.size(); ++i) {
            // The counter goes up only on "Ans is : " lines, thanks to the short circuit, so the
            // n-th such line is the one that gets through.
            if (logs[i].rfind("Ans is : ", 0) != 0 || ++asked != n) continue;
            int right = -1;
            if (std::sscanf(logs[i - 1].c_str(), "Final ANs= %d", &right) != 1) {
                ADD_FAILURE() << "no \"Final ANs\" line before \"" << logs[i] << "\"";
            }
            ladder.right.push_back(right);
            // "Ans is : " is nine characters long; the rest is the answer's text.
            ladder.rightText.push_back(logs[i].substr(9));
            break;
        }
        if (static_cast<int>(ladder.right.size()) != n) {
            ADD_FAILURE() << "question " << n << " never came on screen (seed " << seed << ")";
            // Filling up to 16 keeps later indexing in range and stops the next call for this seed
            // from playing the failed question again. The made-up entries point at option A.
            ladder.right.resize(16, 0);
            ladder.rightText.resize(16);
            break;
        }
        // Each earlier tap must have been accepted, which also confirms that the computed ready
        // times are not too early.
        EXPECT_EQ(run.logTimes("Ans Right").size(), static_cast<std::size_t>(n - 1))
            << "not every tap on a right option up to question " << n << " was taken";
    }
    return ladder;
}

}  // namespace scenario
