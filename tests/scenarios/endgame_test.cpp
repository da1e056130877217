// The end-of-game popup: how it arrives, the quit variant's winning effect,
// the home button, and that nothing below it takes a touch.

#include <gtest/gtest.h>

#include "tests/scenarios/PlayScenario.h"

using namespace scenario;

namespace {

// One seed for the whole file lets the tests share the cached ladder, so only questions not yet
// solved cost another run.
const std::string kSeed = "7";

// Gives null for a second popup as well as for none, so a duplicate fails the position checks too.
json popupLayer(const json& dump)
{
    const auto layers = nodes(dump, "WrongAns", "layer");
    return layers.size() == 1 ? layers[0] : json();
}

// The amount is the text the popup prints, with Indian digit grouping, not a number.
struct QuitCase {
    int question;
    std::string amount;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << "quit on question " << c.question; }

class EndPopupQuit : public testing::TestWithParam<QuitCase> {};

}  // namespace

// Reaches the popup by a wrong answer and dumps it at the start, the middle and the end of its
// drop. The layer starts at y = 1136 and rests at 0.
TEST(EndPopup, DropsInFromAboveAndLandsAfterPointSixSeconds)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    const double popupAt = t + kRevealToPopup;
    Script s = launchIntoGame();
    // The next option round is certain to be wrong: right option 3 gives 0, for example.
    s.tap(t, kOption[(ladder.right[0] + 1) % 4]);
    s.dump(popupAt);
    s.dump(popupAt + 0.3);
    s.dump(popupAt + 0.6);
    const Game run = play(s, kSeed, popupAt + 1);

    EXPECT_EQ(popupLayer(run.dumpAt(popupAt))["y"], 1136);
    const double midway = popupLayer(run.dumpAt(popupAt + 0.3))["y"].get<double>();
    EXPECT_LT(midway, 1136);
    // The lower limit is below the resting place because the drop may swing past it before
    // settling.
    EXPECT_GT(midway, -100) << "it overshoots a little at most";
    EXPECT_EQ(popupLayer(run.dumpAt(popupAt + 0.6))["y"], 0);
    EXPECT_EQ(popupLayer(run.dumpAt(popupAt + 0.6))["x"], 0);
    const auto home = sprites(run.dumpAt(popupAt + 0.6), "WrongAns", "PA_Home.png");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0]["x"], kHome.x);
    EXPECT_EQ(home[0]["y"], kHome.y);
}

TEST_P(EndPopupQuit, ShowsTheAnswerAndPrizeAndCelebratesAnythingWon)
{
    const auto& [question, amount] = GetParam();
    const Ladder& ladder = ladderFor(kSeed, question);
    Script s = launchIntoGame();
    const double t = answerRightUpTo(s, ladder, question);
    s.tap(t, kQuit);
    s.tap(t + 1.0, {383, 196});  // Yes
    const double popupAt = t + 1.4;
    // The dump one frame before landing shows that the winning effect starts with the landing and
    // not earlier.
    s.dump(popupAt + 0.6 - kFrame);
    s.dump(popupAt + 0.6);
    const Game run = play(s, kSeed, popupAt + 1);

    // Vectors of times are compared exactly, without slack, so the expected time has to go through
    // onFrame(). A second popup would fail here as well.
    ASSERT_EQ(run.times("added", "class", "WrongAns"), std::vector<double>({onFrame(popupAt)}));
    const json shown = run.dumpAt(popupAt + 0.6);
    EXPECT_EQ(texts(shown, "WrongAns"),
              std::vector<std::string>({"Right answer is : " + ladder.rightText[static_cast<std::size_t>(question - 1)],
                                        "You Won(INR) : " + amount}));
    EXPECT_TRUE(particles(run.dumpAt(popupAt + 0.6 - kFrame), "FullScreenParti.plist").empty());
    EXPECT_EQ(particles(shown, "FullScreenParti.plist").size(), amount == "0" ? 0u : 1u)
        << "the winning effect runs exactly when something was won";
    EXPECT_EQ(particles(shown, "FullScreenParti2.plist").size(), 1u);
}

// Covers nothing won, the first prize, and the last question, which is reached with fifteen right
// answers.
INSTANTIATE_TEST_SUITE_P(Questions, EndPopupQuit,
                         testing::Values(QuitCase{1, "0"}, QuitCase{2, "1,000"}, QuitCase{16, "1,00,00,000"}),
                         [](const auto& p) { return "Q" + std::to_string(p.param.question); });

// The taps at 0.2 and 0.35 s both fall before the scene change at 0.4 s, while the popup is still
// there to receive them. A repeat that was accepted would show as a second tap sound or a second
// transition.
TEST(EndPopup, OnlyTheFirstTapOnHomeLeavesAndTheLoopReturnsToTheMenu)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    const double home = t + kRevealToPopup + 1.0;
    Script s = launchIntoGame();
    s.tap(t, kOption[(ladder.right[0] + 1) % 4]);
    s.tap(home, kHome);
    s.tap(home + 0.2, kHome);
    s.tap(home + 0.35, kHome);
    const Game run = play(s, kSeed, home + 6);

    EXPECT_EQ(run.sounds("TapSound.mp3", home), std::vector<double>({onFrame(home)}));
    const auto fades = run.trace.of("transition");
    // back() below needs at least one element, so this has to stop the test.
    ASSERT_FALSE(fades.empty());
    EXPECT_EQ(run.times("transition", "to", "LoadingScreen", home), std::vector<double>({onFrame(home + 0.4)}))
        << "the scene changes once, 0.4 s after the first tap";
    EXPECT_EQ(fades.back()["to"], "MainScreen");
    for (const auto& f : fades) {
        // The time condition leaves out any loading screen transition on the way into the game.
        if (f["to"] == "LoadingScreen" && f["t"].get<double>() > home) {
            EXPECT_EQ(f["duration"], 0.5);
        }
    }
    // One entry is from launch and the other from the return, for which the run allows six seconds
    // after the tap.
    EXPECT_EQ(run.sceneTimes("MainScreen").size(), 2u) << "the loading screen leads back to the main menu";
}

TEST(EndPopup, TapsBesideHomeReachNothing)
{
    // Time over leaves the play screen's own touches on under the popup.
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    // A first run with no answer lets the countdown expire, and the last of its ten clock sounds
    // is taken as the popup's arrival. The second run has the same seed and the same input up to
    // then, so that time holds for it too.
    const auto clocks = play(launchIntoGame(), kSeed, t + 70).sounds("ClockSound.mp3");
    ASSERT_EQ(clocks.size(), 10u);
    const double popupAt = clocks.back();

    Script s = launchIntoGame();
    // The right option is among the points because a touch that got through to it would log "Ans
    // Right".
    const Point beside[] = {kBare, kOption[ladder.right[0]], kQuit, kPrizeButton, kAudiencePoll, kFiftyFifty,
                            {568, 452}, {568, 260}};
    // Taps come every 0.3 s from 0.1 s on, so with a 0.6 s drop the first two land while the popup
    // is still falling and the rest once it is at rest.
    double at = popupAt + 0.1;
    for (const Point& p : beside) {
        s.tap(at, p);
        at += 0.3;
    }
    const Game run = play(s, kSeed, at + 5);

    EXPECT_EQ(run.times("added", "class", "WrongAns").size(), 1u);
    EXPECT_TRUE(run.sounds("TapSound.mp3", popupAt).empty()) << "a tap beside home was taken";
    EXPECT_TRUE(run.logTimes("Ans Right").empty());
    EXPECT_TRUE(run.logTimes("wrong Ans").empty());
    for (const char* cls : {"ExitPopup", "PrizeList", "AudiencePoll"}) {
        EXPECT_TRUE(run.times("added", "class", cls, popupAt).empty()) << cls << " opened under the end popup";
    }
    // Counts over the whole run: two transitions belong to the way into the game, so a third would
    // mean that a tap had left it.
    EXPECT_EQ(run.trace.of("transition").size(), 2u) << "a tap beside home left the play screen";
}
