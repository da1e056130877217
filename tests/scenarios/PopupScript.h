#pragma once
// Scripted play for the popup scenarios: where things are on the play
// screen, scripts built line by line, climbing to a given question with the
// right answers, and readers for the trace and its dumps.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Headless.h"

namespace popups {

using nlohmann::json;

struct Point {
    double x = 0, y = 0;
};

// Play-screen targets at rest, and the main menu's play button.
inline constexpr Point kPlayButton{940, 355};
inline constexpr Point kAudiencePollButton{438, 451};
inline constexpr Point kPhoneAFriendButton{538, 451};
inline constexpr Point kQuitButton{93, 588};
inline constexpr Point kOptionFrame[4] = {{281, 241}, {855, 241}, {281, 154}, {855, 154}};

// The main menu has come to rest by then.
inline constexpr double kMenuTapAt = 1.5;
inline constexpr double kFrame = 1.0 / 60.0;

// A script whose lines may be added in any order; they are written out in
// time order (lines at the same time keep the order they were added in).
class Script {
public:
    Script& line(double t, const std::string& command)
    {
        lines_.push_back({t, command});
        return *this;
    }
    Script& tap(double t, Point p)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "tap %.1f %.1f", p.x, p.y);
        return line(t, buf);
    }
    Script& dump(double t) { return line(t, "dump"); }
    Script& backKey(double t) { return line(t, "key back"); }

    [[nodiscard]] std::string text() const
    {
        std::vector<Line> sorted = lines_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) { return a.t < b.t; });
        std::string out;
        for (const Line& l : sorted) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.4f ", l.t);
            out += buf + l.command + "\n";
        }
        return out;
    }

private:
    struct Line {
        double t;
        std::string command;
    };
    std::vector<Line> lines_;
};

// ---- reading the trace --------------------------------------------------

// Time of the first event of kind `ev` with `field` == `value` at or after `from`.
inline std::optional<double> firstTime(const HeadlessRun& run, const std::string& ev, const std::string& field,
                                       const json& value, double from = 0)
{
    for (double t : run.timesOf(ev, field, value)) {
        if (t >= from - 1e-9) return t;
    }
    return std::nullopt;
}

inline std::vector<double> timesBetween(const HeadlessRun& run, const std::string& ev, const std::string& field,
                                        const json& value, double from, double to)
{
    std::vector<double> out;
    for (double t : run.timesOf(ev, field, value)) {
        if (t >= from - 1e-9 && t <= to + 1e-9) out.push_back(t);
    }
    return out;
}

// When the layer of `cls` was added to / removed from its parent (at or after `from`).
inline std::optional<double> addedAt(const HeadlessRun& run, const std::string& cls, double from = 0)
{
    return firstTime(run, "added", "class", cls, from);
}
inline std::optional<double> removedAt(const HeadlessRun& run, const std::string& cls, double from = 0)
{
    return firstTime(run, "removed", "class", cls, from);
}

// Delivery time of the script's input line number `n` (0-based) of `verb`.
inline std::optional<double> inputAt(const HeadlessRun& run, const std::string& verb, std::size_t n = 0)
{
    std::size_t seen = 0;
    for (const auto& e : run.of("input")) {
        if (e.value("verb", "") != verb) continue;
        if (seen++ == n) return e["t"].get<double>();
    }
    return std::nullopt;
}

inline std::vector<std::pair<double, std::string>> logsWithTimes(const HeadlessRun& run)
{
    std::vector<std::pair<double, std::string>> out;
    for (const auto& e : run.of("log")) out.emplace_back(e["t"].get<double>(), e["text"].get<std::string>());
    return out;
}

// Log lines that start with `prefix`, from `from` on.
inline std::vector<std::string> logsStarting(const HeadlessRun& run, const std::string& prefix, double from = 0)
{
    std::vector<std::string> out;
    for (const auto& [t, text] : logsWithTimes(run)) {
        if (t >= from - 1e-9 && text.rfind(prefix, 0) == 0) out.push_back(text);
    }
    return out;
}

// ---- reading dumps ------------------------------------------------------

// The n-th dump as a list of nodes; empty when there is none.
inline json dumpAt(const HeadlessRun& run, std::size_t n) { return run.dump(n); }

inline std::vector<json> nodesWhere(const json& nodes, const std::string& owner, const std::string& type,
                                    const std::string& key = {}, const json& value = nullptr)
{
    std::vector<json> out;
    for (const auto& n : nodes) {
        if (n.value("owner", "") != owner || n.value("type", "") != type) continue;
        if (!key.empty() && (!n.contains(key) || n[key] != value)) continue;
        out.push_back(n);
    }
    return out;
}

inline bool hasLayer(const json& nodes, const std::string& cls) { return !nodesWhere(nodes, cls, "layer").empty(); }

// The countdown's value: the play screen's label inside the timer frame;
// nullopt when there is no such label with a number.
inline std::optional<int> timerValue(const json& nodes)
{
    auto frames = nodesWhere(nodes, "Playarea", "sprite", "image", "PA_Timer.png");
    if (frames.empty()) return std::nullopt;
    const auto& b = frames.front()["box"];
    for (const auto& label : nodesWhere(nodes, "Playarea", "label")) {
        const double x = label["x"].get<double>(), y = label["y"].get<double>();
        if (x < b[0].get<double>() || x > b[0].get<double>() + b[2].get<double>()) continue;
        if (y < b[1].get<double>() || y > b[1].get<double>() + b[3].get<double>()) continue;
        const std::string text = label["text"].get<std::string>();
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) continue;
        return std::stoi(text);
    }
    return std::nullopt;
}

// ---- getting into a game -------------------------------------------------

// The menu tap that leads into a game.
inline Script enterGame()
{
    Script s;
    s.tap(kMenuTapAt, kPlayButton);
    return s;
}

// When the play screen is entered after the menu tap (the same in every run).
inline double playEnteredAt()
{
    static const double at = [] {
        HeadlessRun run = runHeadless(enterGame().text(), {"--until", "8", "--arc4random", "0"});
        auto t = firstTime(run, "scene", "name", "Playarea");
        return t ? *t : -1.0;
    }();
    return at;
}

// Touches on the first question count from this time on.
inline double firstTouchesOnAt() { return playEnteredAt() + 6.4; }

// The right option (0..3) named by the "Final ANs= %d" line just before the
// n-th "Ans is : %s" line (the question start's), and that line's text.
struct QuestionShown {
    double at = -1;       // when the question was started
    int rightIndex = -1;  // 0..3
    std::string rightText;
};

inline std::optional<QuestionShown> questionStarted(const HeadlessRun& run, std::size_t n)
{
    std::size_t seen = 0;
    std::optional<int> lastFinal;
    for (const auto& [t, text] : logsWithTimes(run)) {
        int idx = -1;
        if (std::sscanf(text.c_str(), "Final ANs= %d", &idx) == 1) lastFinal = idx;
        if (text.rfind("Ans is : ", 0) == 0) {
            if (seen++ == n) {
                if (!lastFinal) return std::nullopt;
                return QuestionShown{t, *lastFinal, text.substr(9)};
            }
        }
    }
    return std::nullopt;
}

// A first bank draw (the first arc4random value of a run) whose game opens
// with a question whose right option is `index`; nullopt if none of the 91
// play orders does.
inline std::optional<std::uint32_t> bankDrawFor(int index)
{
    static std::map<int, std::uint32_t> found;
    static std::uint32_t next = 0;
    if (auto it = found.find(index); it != found.end()) return it->second;
    for (; next < 91; ++next) {
        HeadlessRun run = runHeadless(enterGame().text(),
                                      {"--until", "6", "--arc4random", std::to_string(next)});
        if (auto q = questionStarted(run, 0)) found.emplace(q->rightIndex, next);
        if (auto it = found.find(index); it != found.end()) {
            ++next;
            return it->second;
        }
    }
    return std::nullopt;
}

// A game climbed to question `number` by answering every earlier question
// right, a tap each shortly after its touches come on.
struct Climb {
    Script script;              // the menu tap and the answer taps
    double touchesOnAt = -1;    // touches count on question `number` from here on
    QuestionShown question;     // question `number` as it was started
    bool ok = false;
    std::string failure;
};

inline Climb climbTo(int number, const std::vector<std::string>& args)
{
    Climb c;
    c.script = enterGame();
    for (int q = 1; q <= number; ++q) {
        std::vector<std::string> a = args;
        const double until = (q == 1 ? playEnteredAt() : c.touchesOnAt) + 12.0;
        a.insert(a.end(), {"--until", std::to_string(until)});
        HeadlessRun run = runHeadless(c.script.text(), a);
        auto shown = questionStarted(run, static_cast<std::size_t>(q - 1));
        if (!shown) {
            c.failure = "question " + std::to_string(q) + " never started (no \"Ans is\" line)";
            return c;
        }
        c.question = *shown;
        // Question 1 waits 6.4 s for its intro, later ones 5.9 s.
        c.touchesOnAt = shown->at + (q == 1 ? 6.4 : 5.9);
        if (q < number) c.script.tap(c.touchesOnAt + 0.2, kOptionFrame[shown->rightIndex]);
    }
    c.ok = true;
    return c;
}

}  // namespace popups
