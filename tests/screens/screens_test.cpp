// Screenshots of scripted headless games, each compared with its reference
// picture under tests/screens/reference: the menus, a question with every
// frame in place and its answer states, each popup and each ending.
//
// A game is played twice: once to learn from its trace when things happen
// (a popup added, the play screen entered), then again with screenshot lines
// at those moments, so that the pictures follow the game's own timing.
#include <gtest/gtest.h>

#include <tuple>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "tests/screens/ScreenCompare.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

// One fixed game: the random source and the date seen at launch.
const char* const kRandom = "7,3,9";
const char* const kDate = "2026-12-23";

struct Point {
    double x, y;
};
constexpr Point kPlay{940, 355};
constexpr Point kOption[4] = {{281, 241}, {855, 241}, {281, 154}, {855, 154}};
constexpr Point kAudiencePoll{438, 451};
constexpr Point kPhoneFriend{538, 451};
constexpr Point kFiftyFifty{638, 451};
constexpr Point kQuit{93, 588};
constexpr Point kQuitYes{383, 196};
// From the play screen's entry to touches on for the first question, and
// from one question's touches on to the next one's after a right answer.
constexpr double kFirstTouch = 6.4;
constexpr double kNextTouch = 9.2;

double onFrame(double t) { return std::round(t * 60.0) / 60.0; }

class Script {
public:
    Script& line(double t, const std::string& text)
    {
        lines_.emplace(onFrame(t), text);
        return *this;
    }
    Script& tap(double t, Point p)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "tap %.1f %.1f", p.x, p.y);
        return line(t, buf);
    }
    [[nodiscard]] std::string text() const
    {
        std::string out;
        char buf[32];
        for (const auto& [t, l] : lines_) {
            std::snprintf(buf, sizeof buf, "%.6f ", t);
            out += buf + l + "\n";
        }
        return out;
    }

private:
    std::multimap<double, std::string> lines_;
};

HeadlessRun play(const Script& script, double until, const std::string& language = "en")
{
    return runHeadless(script.text(), {"--arc4random", kRandom, "--date", kDate, "--until", std::to_string(until),
                                       "--language", language});
}

std::optional<double> firstTime(const HeadlessRun& run, const std::string& ev, const std::string& field,
                                const std::string& value)
{
    const auto t = run.timesOf(ev, field, value);
    if (t.empty()) return std::nullopt;
    return t.front();
}

// The fixed game's questions: when each is ready for a touch and which of
// its options is right, learnt one question at a time from the trace.
class Ladder {
public:
    static const Ladder& upTo(int questions)
    {
        static Ladder ladder;
        ladder.learn(questions);
        return ladder;
    }
    [[nodiscard]] double ready(int question) const { return entry_ + kFirstTouch + (question - 1) * kNextTouch; }
    [[nodiscard]] int right(int question) const { return right_.at(static_cast<std::size_t>(question - 1)); }
    // Answers questions 1 .. n-1 right.
    void answerUpTo(Script& s, int n) const
    {
        for (int q = 1; q < n; ++q) s.tap(ready(q), kOption[right(q)]);
    }

private:
    void learn(int questions)
    {
        if (entry_ < 0) {
            Script s;
            s.tap(1.5, kPlay);
            const HeadlessRun run = play(s, 8);
            entry_ = firstTime(run, "scene", "name", "Playarea").value_or(0);
        }
        while (static_cast<int>(right_.size()) < questions) {
            const int n = static_cast<int>(right_.size()) + 1;
            Script s;
            s.tap(1.5, kPlay);
            answerUpTo(s, n);
            const HeadlessRun run = play(s, ready(n) + 0.1);
            // Each question comes on with "Final ANs= k" (its right option)
            // right before "Ans is : ..."; the n-th such pair is question n.
            const std::vector<std::string> logs = run.logs();
            int seen = 0, k = -1;
            for (std::size_t i = 1; i < logs.size() && seen < n; ++i) {
                if (logs[i].rfind("Ans is : ", 0) != 0) continue;
                if (std::sscanf(logs[i - 1].c_str(), "Final ANs= %d", &k) == 1) ++seen;
            }
            if (seen != n || k < 0 || k > 3) {
                ADD_FAILURE() << "question " << n << " never came on screen";
                right_.resize(16, 0);
                return;
            }
            right_.push_back(k);
        }
    }

    double entry_ = -1;
    std::vector<int> right_;
};

// A picture taken `delay` seconds after a moment of the game.
struct Shot {
    std::string name;
    std::function<double(const HeadlessRun&, const Ladder&)> moment;
    double delay;
};

std::function<double(const HeadlessRun&, const Ladder&)> atTime(double t)
{
    return [t](const HeadlessRun&, const Ladder&) { return t; };
}
std::function<double(const HeadlessRun&, const Ladder&)> whenAdded(const std::string& cls)
{
    return [cls](const HeadlessRun& run, const Ladder&) {
        const auto t = firstTime(run, "added", "class", cls);
        if (!t) ADD_FAILURE() << cls << " was never added";
        return t.value_or(0);
    };
}
std::function<double(const HeadlessRun&, const Ladder&)> whenEntered(const std::string& scene)
{
    return [scene](const HeadlessRun& run, const Ladder&) {
        const auto t = firstTime(run, "scene", "name", scene);
        if (!t) ADD_FAILURE() << scene << " was never entered";
        return t.value_or(0);
    };
}
std::function<double(const HeadlessRun&, const Ladder&)> whenReady(int question)
{
    return [question](const HeadlessRun&, const Ladder& l) { return l.ready(question); };
}

struct Game {
    const char* name;
    int questionsKnown;  // right answers the input needs
    std::function<void(Script&, const Ladder&)> input;
    std::vector<Shot> shots;
    double length;  // seconds after the last shot's moment to run on (long enough to see it)
};

std::vector<Game> games()
{
    return {
        {"menus", 0, [](Script& s, const Ladder&) { s.tap(1.5, kPlay); },
         {{"main_menu", atTime(1.45), 0}, {"loading", whenEntered("LoadingScreen"), 1.3}}, 5},
        {"question", 1,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1) + 1.0, kOption[l.right(1)]);
         },
         {{"prize_list", whenAdded("PrizeList"), 0.6},
          {"question", whenReady(1), 0.3},
          {"locked", whenReady(1), 1.5},
          {"answer_right", whenReady(1), 2.0 + 1.0 / 60}},
         30},
        {"audience_poll", 0,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1), kAudiencePoll);
         },
         {{"audience_poll", whenAdded("AudiencePoll"), 5.6}}, 12},
        {"phone_friend", 0,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1), kPhoneFriend);
         },
         {{"phone_friend", whenAdded("PhoneOnFriend"), 1.0}}, 12},
        {"fifty_fifty", 0,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1), kFiftyFifty);
         },
         {{"fifty_fifty", whenReady(1), 1.0}}, 12},
        {"quit_popup", 0,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1), kQuit);
         },
         {{"quit_popup", whenAdded("ExitPopup"), 1.0}}, 12},
        {"end_wrong", 1,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             s.tap(l.ready(1), kOption[(l.right(1) + 1) % 4]);
         },
         {{"end_wrong", whenAdded("WrongAns"), 1.5}}, 15},
        {"end_time_over", 0, [](Script& s, const Ladder&) { s.tap(1.5, kPlay); },
         {{"end_time_over", whenAdded("WrongAns"), 1.5}}, 90},
        {"end_quit", 2,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             l.answerUpTo(s, 2);
             s.tap(l.ready(2), kQuit);
             s.tap(l.ready(2) + 1.5, kQuitYes);
         },
         {{"end_quit", whenAdded("WrongAns"), 1.5}}, 30},
        {"end_top_prize", 16,
         [](Script& s, const Ladder& l) {
             s.tap(1.5, kPlay);
             l.answerUpTo(s, 17);
         },
         {{"end_top_prize", whenAdded("WrongAns"), 1.5}}, 200},
    };
}

void PrintTo(const Game& game, std::ostream* os) { *os << game.name; }

// Each game in English and in Hindi: the Hindi pictures are named with "_hi".
class Screens : public ::testing::TestWithParam<std::tuple<Game, std::string>> {};

TEST_P(Screens, LookAsTheReferencePicturesShow)
{
    const Game& game = std::get<0>(GetParam());
    const std::string& language = std::get<1>(GetParam());
    const std::string suffix = language == "en" ? "" : "_" + language;
    const Ladder& ladder = Ladder::upTo(game.questionsKnown);
    if (::testing::Test::HasFailure()) return;

    // First the game alone, to learn its timing.
    Script input;
    game.input(input, ladder);
    const HeadlessRun first = play(input, game.length, language);
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;

    // Then the same game with the pictures taken.
    fs::create_directories(screens::outputFolder());
    Script photographed = input;
    double last = 0;
    for (const Shot& shot : game.shots) {
        const double t = shot.moment(first, ladder) + shot.delay;
        last = std::max(last, t);
        const fs::path file = screens::outputFolder() / (shot.name + suffix + ".png");
        fs::remove(file);
        photographed.line(t, "screenshot " + file.string());
    }
    const HeadlessRun second = play(photographed, last + 0.5, language);
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    for (const Shot& shot : game.shots) screens::expectMatchesReference(shot.name + suffix);
}

INSTANTIATE_TEST_SUITE_P(Game, Screens, ::testing::Combine(::testing::ValuesIn(games()), ::testing::Values("en", "hi")),
                         [](const ::testing::TestParamInfo<std::tuple<Game, std::string>>& p) {
                             const std::string language = std::get<1>(p.param);
                             return std::string(std::get<0>(p.param).name) + (language == "en" ? "" : "_" + language);
                         });

}  // namespace
