// Playing without a mouse or a touch screen: whole games won by keys alone
// and by gamepad buttons alone, through the focus, with the same right
// answers and on the same timeline as the touch scripts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/scenarios/PlayScenario.h"

using namespace scenario;

namespace {

const std::string kSeed = "7";
const char* const kLetter[4] = {"A", "B", "C", "D"};

// The words of one way of playing: keys or a pad.
struct Controls {
    const char* name;
    std::string up, down, left, right, press, back;
};

const Controls kKeys{"Keys", "key up", "key down", "key left", "key right", "key enter", "key back"};
const Controls kPad{"Pad", "pad up", "pad down", "pad left", "pad right", "pad a", "pad b"};

void PrintTo(const Controls& c, std::ostream* os) { *os << c.name; }

// From anywhere on the play screen: down as far as it goes and left lands on
// option C; from there each option is at most two steps away.
void reachOption(Script& s, double t, const Controls& c, int option)
{
    for (int i = 0; i < 3; ++i) s.line(t, c.down);
    s.line(t, c.left);
    if (option < 2) s.line(t, c.up);
    if (option % 2 == 1) s.line(t, c.right);
}

// The focus event in effect just after time t (the last one at or before it).
json focusAt(const Game& run, double t)
{
    json last;
    for (const auto& e : run.trace.of("focus")) {
        if (e["t"].get<double>() <= t + 1e-6) last = e;
    }
    return last;
}

class WholeGame : public testing::TestWithParam<Controls> {};

}  // namespace

TEST_P(WholeGame, SixteenRightAnswersThroughTheFocusWinTheTopPrizeAndGoHome)
{
    const Controls& c = GetParam();
    const Ladder& ladder = ladderFor(kSeed);
    Script s;
    // The menu: the first press shows the focus on the sound button (first
    // in reading order), the next goes down to play, then it is pressed: at
    // the moment the touch scripts tap it.
    s.line(1.5, c.down);
    s.line(1.5, c.down);
    s.line(1.5, c.press);
    for (int q = 0; q < 16; ++q) {
        const double t = ladder.ready[static_cast<std::size_t>(q)];
        reachOption(s, t, c, ladder.right[static_cast<std::size_t>(q)]);
        s.line(t, c.press);
    }
    const double popupAt = ladder.ready[15] + 3.3;
    // The end popup has landed: its home button has the focus.
    s.line(popupAt + 1, c.press);
    s.line(popupAt + 8, c.back);
    const Game run = play(s, kSeed, popupAt + 9);

    for (const auto& e : run.trace.of("input")) EXPECT_EQ(e["verb"], std::string(c.name) == "Keys" ? "key" : "pad");
    EXPECT_EQ(run.logTimes("Ans Right").size(), 16u);
    EXPECT_TRUE(run.logTimes("wrong Ans").empty());
    EXPECT_EQ(run.playEntry(), ladder.entry) << "play was pressed when the touch scripts tap it";
    for (int q = 0; q < 16; ++q) {
        const double t = ladder.ready[static_cast<std::size_t>(q)];
        const json f = focusAt(run, t);
        const int right = ladder.right[static_cast<std::size_t>(q)];
        EXPECT_EQ(f.value("name", json()),
                  std::string(kLetter[right]) + ": " + ladder.rightText[static_cast<std::size_t>(q)])
            << "question " << q + 1;
    }
    EXPECT_EQ(run.times("added", "class", "WrongAns"), std::vector<double>({onFrame(popupAt)}));
    EXPECT_EQ(focusAt(run, popupAt + 1).value("name", json()), "Home");
    const auto menus = run.sceneTimes("MainScreen");
    ASSERT_EQ(menus.size(), 2u) << "home leads back to the main menu";
    EXPECT_GT(menus[1], popupAt + 1);
    // The back key (Escape, or the pad's B) still asks whether to leave.
    const auto dialogs = run.trace.of("dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["message"], "Are you sure you want exit?");
}

INSTANTIATE_TEST_SUITE_P(Controls, WholeGame, testing::Values(kKeys, kPad),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MenuKeys, PlayKeepsTheFocusThroughItsPulseAndEnterLaterStartsTheGame)
{
    // Play pulses through scale 0 at 2.9 s; Enter comes after that.
    const HeadlessRun run = runHeadless("1.5 key tab\n1.5 key tab\n4.5 key enter\n", {"--until", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> names;
    for (const auto& e : run.of("focus")) names.push_back(e["name"].is_null() ? "<hidden>" : e["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Sound on/off", "Play", "<hidden>"}));
    EXPECT_NEAR(run.of("focus").back()["t"].get<double>(), 4.5, 0.02) << "hidden only by the press";
    EXPECT_TRUE(run.of("volume").empty()) << "the sound stays on";
    const auto loading = run.timesOf("scene", "name", "LoadingScreen");
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_NEAR(loading[0], 4.9, 0.02);
}

TEST(OptionKeys, NumbersAndLettersPickTheirOptionOnlyWhenATapCould)
{
    const Ladder& ladder = ladderFor(kSeed, 4);
    Script s = launchIntoGame();
    const char* const digits[4] = {"1", "2", "3", "4"};
    const char* const letters[4] = {"a", "b", "c", "d"};
    // Too early: the options are still sliding in and take no tap either.
    s.line(ladder.ready[0] - 1, std::string("key ") + digits[ladder.right[0]]);
    for (int q = 0; q < 4; ++q) {
        const int right = ladder.right[static_cast<std::size_t>(q)];
        s.line(ladder.ready[static_cast<std::size_t>(q)],
               std::string("key ") + (q % 2 == 0 ? digits[right] : letters[right]));
    }
    const Game run = play(s, kSeed, ladder.ready[4] + 0.1);
    EXPECT_EQ(run.logTimes("Ans Right").size(), 4u);
    EXPECT_TRUE(run.logTimes("Ans Right", 0, ladder.ready[0] - 0.01).empty());
    EXPECT_TRUE(run.logTimes("wrong Ans").empty());
    EXPECT_TRUE(run.trace.of("focus").empty()) << "option keys do not show the focus";
}

TEST(OptionKeys, AFiftyFiftyTakesTheStruckOptionsAndItselfOutOfTheFocus)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    Script s = launchIntoGame();
    const double t = ladder.ready[0];
    s.tap(t, kFiftyFifty);
    // Tab round all the targets once the two wrong options are struck out.
    for (int i = 0; i < 12; ++i) s.line(t + 1, "key tab");
    const Game run = play(s, kSeed, t + 1.5);
    std::vector<std::string> options;
    for (const auto& e : run.trace.of("focus")) {
        const std::string name = e["name"].is_null() ? "" : e["name"].get<std::string>();
        if (name.size() > 2 && name[1] == ':') options.push_back(name.substr(0, 1));
        EXPECT_NE(name, "50:50") << "the used lifeline takes no tap, so no focus either";
    }
    ASSERT_FALSE(options.empty());
    const std::string right = kLetter[ladder.right[0]];
    std::set<std::string> distinct(options.begin(), options.end());
    EXPECT_EQ(distinct.size(), 2u) << "only the two options left are reachable";
    EXPECT_EQ(distinct.count(right), 1u);
}
