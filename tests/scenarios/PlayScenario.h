#pragma once
// Scripted games on the play screen, driven through the headless program as
// a player would drive them: launch, the play button, then taps timed from
// the moment the play screen is entered.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Headless.h"

namespace scenario {

using nlohmann::json;

inline constexpr double kFrame = 1.0 / 60.0;

struct Point {
    double x = 0, y = 0;
};

// Where things rest on the play screen and in its popups (design units).
inline constexpr Point kOption[4] = {{281, 241}, {855, 241}, {281, 154}, {855, 154}};
inline constexpr Point kAudiencePoll{438, 451};
inline constexpr Point kPhoneFriend{538, 451};
inline constexpr Point kFiftyFifty{638, 451};
inline constexpr Point kFourthLifeline{738, 451};
inline constexpr Point kQuit{93, 588};
inline constexpr Point kPrizeButton{1079, 457};
inline constexpr Point kHome{568, 196};
inline constexpr Point kExitNo{750, 196};
inline constexpr Point kPollClose{568, 160};
inline constexpr Point kPhoneClose{568, 339};
// On the play screen's option A but on no popup's button.
inline constexpr Point kBare{60, 241};

// Intro of the first question, from the screen's entry to touches on.
inline constexpr double kFirstTouch = 6.4;
// From a right answer's touch to the next question's touches on.
inline constexpr double kNextTouch = 9.2;
// From a wrong answer's touch to the end-of-game popup.
inline constexpr double kRevealToPopup = 2.6;

// Script lines, kept in time order whatever order they were added in.
class Script {
public:
    Script& tap(double t, Point p);
    Script& dump(double t);
    Script& back(double t);
    Script& line(double t, const std::string& verbAndArgs);
    [[nodiscard]] std::string text() const;

private:
    std::vector<std::pair<double, std::string>> lines_;
};

// Times on the 60 Hz frame grid, so that a line lands on the frame meant.
double onFrame(double t);

// A run with the first game's play button pressed at 1.5 s.
Script launchIntoGame();

struct Game {
    HeadlessRun trace;
    // The n-th (0-based) time the play screen was entered.
    [[nodiscard]] double playEntry(std::size_t n = 0) const;
    [[nodiscard]] std::vector<double> sceneTimes(const std::string& name) const;
    // The dump written at time t.
    [[nodiscard]] json dumpAt(double t) const;
    // Events of kind ev whose `field` is `value`, with from <= t <= to.
    [[nodiscard]] std::vector<double> times(const std::string& ev, const std::string& field, const json& value,
                                            double from = -1, double to = 1e9) const;
    [[nodiscard]] std::vector<double> sounds(const std::string& file, double from = -1, double to = 1e9) const;
    [[nodiscard]] std::vector<double> logTimes(const std::string& text, double from = -1, double to = 1e9) const;
    // Log lines that start with prefix, in order.
    [[nodiscard]] std::vector<std::string> logsStartingWith(const std::string& prefix) const;
};

Game play(const Script& script, const std::string& seed, double until);

// Nodes of a dump.
std::vector<json> nodes(const json& dump, const std::string& owner, const std::string& type);
// The one label of `owner` with this text; null json when there is none.
json label(const json& dump, const std::string& owner, const std::string& text);
std::vector<std::string> texts(const json& dump, const std::string& owner);
// Sprites of `owner` showing `image`, in drawing order.
std::vector<json> sprites(const json& dump, const std::string& owner, const std::string& image);
std::vector<json> particles(const json& dump, const std::string& file);

// What the play screen shows: the countdown's text ("<no timer>" without
// one) and its frame, the option frames A to D, and the option texts inside
// them (null where a frame holds none).
std::string timerShown(const json& dump);
json timerFrame(const json& dump);
std::vector<json> optionFrames(const json& dump);
std::vector<json> optionLabels(const json& dump);

// The first game of a run with this --arc4random seed, played right: the
// right option of each of the 16 questions, its text, and the moment each
// question's touches come on when every earlier one was answered right as
// soon as it could be. Right options are found for the first `questions`.
struct Ladder {
    double entry = 0;
    std::vector<int> right;
    std::vector<std::string> rightText;
    std::vector<double> ready;
};
const Ladder& ladderFor(const std::string& seed, int questions = 16);

// Taps the right option of questions 1 .. n-1 as soon as each is ready;
// returns when question n is ready.
double answerRightUpTo(Script& script, const Ladder& ladder, int n);

}  // namespace scenario
