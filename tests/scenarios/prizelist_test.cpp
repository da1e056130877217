// The prize list overlay: when it comes and goes, and how it marks the
// current rung and the milestones.

#include <gtest/gtest.h>

#include "tests/scenarios/PlayScenario.h"

using namespace scenario;

namespace {

// Plays scripted games from one fixed seed and checks when the overlay arrives and leaves, and
// what its labels look like. Each test takes a Ladder for the seed, which gives the entry time,
// the moments questions accept touches and the right options, then writes a Script around those
// moments and plays it past the last event it needs. Ladder and run must share kSeed, or the times
// and options would belong to another game.
const std::string kSeed = "7";

// Index i holds the prize of rung i + 1, so kLadder[4], "10,000", is rung 5. The texts are looked
// up as labels, commas included.
const std::vector<std::string> kLadder = {
    "1,000",    "2,000",    "3,000",    "5,000",     "10,000",    "20,000",    "40,000",      "80,000",
    "1,60,000", "3,20,000", "6,40,000", "12,50,000", "25,00,000", "50,00,000", "1,00,00,000", "7,00,00,000",
};

const json kGreen = json::array({0, 255, 0, 255});
const json kMilestone = json::array({240, 230, 140, 255});
const json kWhite = json::array({255, 255, 255, 255});

// `from` leaves out earlier overlays; the default of -1 lies before the start and so takes in the
// whole run.
std::vector<double> added(const Game& run, double from = -1) { return run.times("added", "class", "PrizeList", from); }
std::vector<double> removed(const Game& run, double from = -1)
{
    return run.times("removed", "class", "PrizeList", from);
}

struct TouchCase {
    const char* name;
    // Touches on the overlay, in seconds after the button was touched.
    std::vector<double> touches;
    // When the overlay is gone, in seconds after the button was touched.
    double gone;
};

void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class PrizeListOverlayTouch : public testing::TestWithParam<TouchCase> {};

struct RungCase {
    int question;
};

void PrintTo(const RungCase& c, std::ostream* os) { *os << "question " << c.question; }

class PrizeListRungs : public testing::TestWithParam<RungCase> {};

}  // namespace

TEST(PrizeListOverlay, EveryQuestionShowsItForOneSecondAndItIsGoneAfterOnePointSix)
{
    const Ladder& ladder = ladderFor(kSeed, 2);
    Script s = launchIntoGame();
    answerRightUpTo(s, ladder, 3);
    const Game run = play(s, kSeed, ladder.ready[2] + 1);

    // ready counts from 0. An answer at ready[0] brings question 2's overlay 3.3 + 1.0 = 4.3 s
    // later.
    const double e = ladder.entry;
    // Question 1 comes 1.5 s after the screen, later ones 1.0 s after the black starts to clear.
    const std::vector<double> expectAdded = {onFrame(e + 1.5), onFrame(ladder.ready[0] + 3.3 + 1.0),
                                             onFrame(ladder.ready[1] + 3.3 + 1.0)};
    EXPECT_EQ(added(run), expectAdded);
    std::vector<double> expectRemoved;
    // 0.3 s sliding in, 1.0 s shown and 0.3 s sliding out make 1.6 s.
    for (double a : expectAdded) expectRemoved.push_back(onFrame(a + 1.6));
    EXPECT_EQ(removed(run), expectRemoved);
}

TEST_P(PrizeListOverlayTouch, TheButtonShowsItForTwoSecondsAndATouchSendsItOff)
{
    const TouchCase& c = GetParam();
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    Script s = launchIntoGame();
    s.tap(t, kPrizeButton);
    // Each touch lands on the play screen's option A, under the overlay.
    for (double d : c.touches) s.tap(t + d, kOption[ladder.right[0]]);
    s.dump(t + 3);
    const Game run = play(s, kSeed, t + 4);

    // Counting from t skips the overlay that came with the question itself. One entry here and one
    // below also show that repeated touches neither reopen the overlay nor remove it twice.
    EXPECT_EQ(added(run, t), std::vector<double>({onFrame(t)}));
    EXPECT_EQ(removed(run, t), std::vector<double>({onFrame(t + c.gone)}));
    EXPECT_TRUE(run.logTimes("Ans Right").empty()) << "a touch on the overlay reached the option beneath";
    // The single sound is the button's own; touches on the overlay are silent.
    EXPECT_EQ(run.sounds("TapSound.mp3", t).size(), 1u);
    EXPECT_FALSE(label(run.dumpAt(t + 3), "Playarea", "56").is_null()) << "the overlay stopped the countdown";
}

// Untouched, the overlay takes 0.3 + 2.0 + 0.3 = 2.6 s. A touch starts a fresh 0.3 s slide from
// its own moment, even during a slide: 2.4 gives 2.7, and of 1.0 and 1.2 the later one counts,
// giving 1.5.
INSTANTIATE_TEST_SUITE_P(
    Touches, PrizeListOverlayTouch,
    testing::Values(TouchCase{"Untouched", {}, 2.6}, TouchCase{"WhileSlidingIn", {0.1}, 0.4},
                    TouchCase{"WhileShown", {1.0}, 1.3}, TouchCase{"WhileSlidingOut", {2.4}, 2.7},
                    TouchCase{"TwiceRestartsTheSlide", {1.0, 1.2}, 1.5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_P(PrizeListRungs, TheCurrentRungBlinksGreenAndMilestonesKeepTheirColour)
{
    const int question = GetParam().question;
    // Only the questions before this one need known answers, so question 1 asks for none.
    const Ladder& ladder = ladderFor(kSeed, question - 1);
    Script s = launchIntoGame();
    // Every question's overlay arrives 4.9 s before its touches come on, and is in view 0.3 s later.
    const double shownAt = answerRightUpTo(s, ladder, question) - 4.9;
    // At 0.5 s the slide in is over and the slide out, due at 1.3 s, has not begun, so positions
    // are at rest.
    s.dump(shownAt + 0.5);
    const Game run = play(s, kSeed, shownAt + 1);
    const json d = run.dumpAt(shownAt + 0.5);

    // Sixteen rung numbers and sixteen prizes.
    ASSERT_EQ(nodes(d, "PrizeList", "label").size(), 32u);
    for (std::size_t i = 0; i < kLadder.size(); ++i) {
        const int rung = static_cast<int>(i) + 1;
        // Rows are 33 apart: rung 1 at 120, rung 16 at 120 + 33 * 15 = 615.
        const double y = 120 + 33.0 * static_cast<double>(i);
        const json number = label(d, "PrizeList", std::to_string(rung));
        ASSERT_FALSE(number.is_null()) << "rung " << rung;
        EXPECT_EQ(number["x"], 926);
        EXPECT_EQ(number["y"], y);
        EXPECT_EQ(number["color"], json::array({255, 228, 181, 255}));

        const json prize = label(d, "PrizeList", kLadder[i]);
        ASSERT_FALSE(prize.is_null()) << "rung " << rung;
        EXPECT_EQ(prize["box"][0], 956) << "a prize starts at x = 956";
        EXPECT_EQ(prize["y"], y);
        const bool milestone = rung == 1 || rung == 5 || rung == 10 || rung == 16;
        // Checked before the milestone colour, because green wins where both apply, as on
        // questions 1, 5, 10 and 16.
        if (rung == question) {
            EXPECT_EQ(prize["color"], kGreen) << "rung " << rung;
            EXPECT_GE(prize["actions"].get<int>(), 1) << "the current rung does not blink";
        } else {
            EXPECT_EQ(prize["color"], milestone ? kMilestone : kWhite) << "rung " << rung;
            EXPECT_EQ(prize["actions"], 0) << "rung " << rung;
        }
    }
    EXPECT_FALSE(label(d, "Playarea", kLadder[static_cast<std::size_t>(question - 1)]).is_null())
        << "the play screen shows another prize than the overlay marks";
}

INSTANTIATE_TEST_SUITE_P(Questions, PrizeListRungs,
                         testing::Values(RungCase{1}, RungCase{2}, RungCase{5}, RungCase{10}, RungCase{16}),
                         [](const auto& p) { return "Q" + std::to_string(p.param.question); });
