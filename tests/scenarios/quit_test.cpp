// The quit popup of the play screen, played through the headless program:
// Yes ends the game with the prize of the last question answered, No goes
// back to the same question with the countdown running.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/scenarios/PopupScript.h"

using namespace popups;

namespace {

// These points serve twice: as tap targets, and in the No test as the expected x of the two button
// sprites, so a button that moves sideways fails there with its position.
const Point kYes{383, 196};
const Point kNo{750, 196};
// Goes into each run, including the climb and the probe. A script's right answers are learnt in
// one run and played in another, so both need the same draw to meet the same questions.
constexpr const char* kBankDraw = "9";

bool hasLabel(const json& nodes, const std::string& owner, const std::string& text)
{
    return !nodesWhere(nodes, owner, "label", "text", text).empty();
}

// Looks at nodes of any owner. The defaults in value() let nodes without a type or file pass as no
// match instead of throwing.
bool hasParticles(const json& nodes, const std::string& file)
{
    for (const auto& n : nodes) {
        if (n.value("type", "") == "particles" && n.value("file", "") == file) return true;
    }
    return false;
}

// ---- Yes -----------------------------------------------------------------

struct YesCase {
    // The question on screen when quitting, so question - 1 answers have been given by then.
    int question;
    const char* prize;  // what the player keeps
    bool celebrates;    // the winning effect over the end-of-game popup
};

void PrintTo(const YesCase& c, std::ostream* os) { *os << "question " << c.question; }

class QuitYes : public ::testing::TestWithParam<YesCase> {};

TEST_P(QuitYes, EndsTheGameWithThePrizeOfTheLastQuestionAnswered)
{
    const YesCase& c = GetParam();
    // climbTo supplies a script that has already answered the earlier questions, the time touches
    // come on, and the current question's right answer. The test appends its own taps to that
    // script and plays the whole game again.
    Climb climb = climbTo(c.question, {"--arc4random", kBankDraw});
    ASSERT_TRUE(climb.ok) << climb.failure;
    Script s = climb.script;
    const double quitAt = climb.touchesOnAt + 0.3;
    const double yesAt = quitAt + 0.8;  // the popup has dropped in
    s.tap(quitAt, kQuitButton);
    s.dump(yesAt - 0.05);
    s.tap(yesAt, kYes);
    // A tap on Yes takes 0.4 s to close the popup, and 1.5 s more lets the next one settle. If Yes
    // resumed the countdown as No does, ticks at 0.4 and 1.4 s would already show in this dump.
    s.dump(yesAt + 0.4 + 1.5);
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(yesAt + 3), "--arc4random", kBankDraw});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    auto opened = addedAt(run, "ExitPopup");
    ASSERT_TRUE(opened) << "the quit button did not open the quit popup on question " << c.question;
    const json asking = dumpAt(run, 0);
    EXPECT_TRUE(hasLabel(asking, "ExitPopup", "Are you sure you want to quit the game."));
    // Not asserted here: without a countdown label the comparison at the end is skipped, not
    // failed.
    auto frozen = timerValue(asking);

    // Taps count from 0. For question 6, tap 0 is the menu, 1 to 5 are the answers, 6 is quit and
    // 7 is Yes.
    auto yes = inputAt(run, "tap", static_cast<std::size_t>(c.question) + 1);  // menu, answers, quit, yes
    ASSERT_TRUE(yes);
    // The window starts and ends at the tap, so the sound must carry the tap's own time; one
    // played when the popup closes would not count.
    EXPECT_EQ(timesBetween(run, "sound", "file", "TapSound.mp3", *yes, *yes).size(), 1u) << "Yes did not sound";
    auto gone = removedAt(run, "ExitPopup");
    auto result = addedAt(run, "WrongAns");
    ASSERT_TRUE(gone && result) << "Yes did not close the quit popup into the end-of-game popup";
    EXPECT_NEAR(*result, *yes + 0.4, kFrame + 1e-6) << "the end-of-game popup should come 0.4 s after Yes";
    EXPECT_NEAR(*gone, *result, 1e-6);
    EXPECT_EQ(run.timesOf("added", "class", "WrongAns").size(), 1u);

    const json ended = dumpAt(run, 1);
    EXPECT_TRUE(hasLabel(ended, "WrongAns", "Right answer is : " + climb.question.rightText))
        << "the end-of-game popup should show the right answer of question " << c.question;
    EXPECT_TRUE(hasLabel(ended, "WrongAns", std::string("You Won(INR) : ") + c.prize))
        << "quitting on question " << c.question << " should keep " << c.prize;
    EXPECT_EQ(hasParticles(ended, "FullScreenParti.plist"), c.celebrates);
    // The climb logs its own right answers, so "Ans Right" is searched only from the popup's
    // opening. A wrong answer has no place anywhere in the run, so that search covers all of it.
    EXPECT_TRUE(logsStarting(run, "wrong Ans").empty() && logsStarting(run, "Ans Right", *opened).empty())
        << "quitting answered the question";
    // The countdown stays halted under the end-of-game popup.
    if (frozen && c.question <= 10) {
        EXPECT_EQ(timerValue(ended), frozen) << "the countdown ran on after Yes";
    }
}

// Quitting on question 1 has no answer behind it, hence "0" and no effect. The prizes are compared
// as label text, so their digit grouping (3,20,000) has to match too.
INSTANTIATE_TEST_SUITE_P(Questions, QuitYes,
                         ::testing::Values(YesCase{1, "0", false}, YesCase{2, "1,000", true},
                                           YesCase{6, "10,000", true}, YesCase{11, "3,20,000", true},
                                           YesCase{16, "1,00,00,000", true}),
                         [](const auto& p) { return "question" + std::to_string(p.param.question); });

// ---- No ------------------------------------------------------------------

TEST(QuitNo, ResumesTheCountdownOnceAndPlayGoesOnWithTheSameQuestion)
{
    const double quitAt = firstTouchesOnAt() + 2.2;
    const double noAt = quitAt + 0.8;
    Script s = enterGame();
    s.tap(quitAt, kQuitButton);
    s.dump(quitAt + 0.05);       // dropping in
    s.dump(noAt - 0.05);         // at rest, countdown halted
    s.tap(noAt, kNo);
    // Closing takes 0.4 s, so this dump falls just after the immediate tick and well before the
    // next one at 1.4 s.
    s.dump(noAt + 0.45);         // closed: one tick at once
    // At 2.9 s after No the ticks at 0.4, 1.4 and 2.4 s are past, giving halted - 3. The dump lies
    // half a second from the nearest tick, and a countdown started twice would have lost more.
    s.dump(noAt + 0.4 + 2.5);    // then one a second
    // The probe only finds out which option is right. It stops at the moment the answer tap is
    // later added, so both runs are alike up to there.
    HeadlessRun probe = runHeadless(s.text(), {"--until", std::to_string(noAt + 3), "--arc4random", kBankDraw});
    ASSERT_EQ(probe.exitCode, 0) << probe.stderrText;
    auto question = questionStarted(probe, 0);
    ASSERT_TRUE(question);
    // Back on the question, the right option is still the one to take.
    s.tap(noAt + 3.0, kOptionFrame[question->rightIndex]);
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(noAt + 5), "--arc4random", kBankDraw});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json dropping = dumpAt(run, 0);
    const json resting = dumpAt(run, 1);
    // A missing layer gives -1, which fails both the check above 500 and the check for 0.
    auto layerY = [](const json& nodes) {
        auto layers = nodesWhere(nodes, "ExitPopup", "layer");
        return layers.empty() ? -1.0 : layers[0]["y"].get<double>();
    };
    EXPECT_GT(layerY(dropping), 500.0) << "the quit popup should drop in from above the screen";
    EXPECT_DOUBLE_EQ(layerY(resting), 0.0) << "the quit popup should have landed 0.6 s after opening";
    auto yesButton = nodesWhere(resting, "ExitPopup", "sprite", "image", "EP_Yes.png");
    auto noButton = nodesWhere(resting, "ExitPopup", "sprite", "image", "EP_No.png");
    ASSERT_EQ(yesButton.size(), 1u);
    ASSERT_EQ(noButton.size(), 1u);
    EXPECT_DOUBLE_EQ(yesButton[0]["x"].get<double>(), kYes.x);
    EXPECT_DOUBLE_EQ(noButton[0]["x"].get<double>(), kNo.x);

    auto halted = timerValue(resting);
    auto resumed = timerValue(dumpAt(run, 2));
    auto later = timerValue(dumpAt(run, 3));
    ASSERT_TRUE(halted && resumed && later) << "the countdown label was not found";
    EXPECT_EQ(*resumed, *halted - 1) << "No should tick the countdown once at once";
    EXPECT_EQ(*later, *halted - 3) << "the countdown should run at one tick a second after No";
    // Tap 0 is the menu's, 1 the quit button's and 2 No; the answer comes after it.
    auto no = inputAt(run, "tap", 2);
    auto gone = removedAt(run, "ExitPopup");
    ASSERT_TRUE(no && gone);
    EXPECT_NEAR(*gone, *no + 0.4, kFrame + 1e-6);
    EXPECT_TRUE(run.timesOf("added", "class", "WrongAns").empty()) << "No ended the game";
    EXPECT_EQ(logsStarting(run, "Ans Right").size(), 1u) << "the question could not be answered after No";
}

// ---- keys -----------------------------------------------------------------

TEST(QuitKeys, TheFocusLandsOnNoSoEnterTwiceOnQuitGoesOnPlaying)
{
    // Tab shows the focus on Quit, Enter opens the popup, and Enter again
    // once its buttons are in answers it.
    const double quitAt = firstTouchesOnAt() + 0.5;
    Script s = enterGame();
    // Tab and Enter share one time, and the test depends on Tab being handled first.
    s.line(quitAt, "key tab");
    s.line(quitAt, "key enter");
    s.line(quitAt + 0.3, "key enter");
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(quitAt + 2), "--arc4random", kBankDraw});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> names;
    // A hidden focus has a null name, which get<std::string>() would throw on.
    for (const auto& e : run.of("focus")) names.push_back(e["name"].is_null() ? "<hidden>" : e["name"].get<std::string>());
    // Guards names[2] below. The entry between Quit and No is left unchecked.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "Quit");
    EXPECT_EQ(names[2], "No") << "after the popup's buttons came in";
    EXPECT_EQ(std::count(names.begin(), names.end(), "Yes"), 0);
    EXPECT_EQ(run.timesOf("removed", "class", "ExitPopup").size(), 1u);
    EXPECT_TRUE(run.timesOf("added", "class", "WrongAns").empty()) << "the game was ended";
}

// ---- both buttons in one closing ---------------------------------------

struct BothCase {
    const char* name;
    Point first, second;
    bool ends;  // the first is Yes
};

void PrintTo(const BothCase& c, std::ostream* os) { *os << c.name; }

class QuitBoth : public ::testing::TestWithParam<BothCase> {};

TEST_P(QuitBoth, OnlyTheFirstButtonWithinTheClosingCounts)
{
    const BothCase& c = GetParam();
    const double quitAt = firstTouchesOnAt() + 0.5;
    const double firstAt = quitAt + 0.8;
    Script s = enterGame();
    s.tap(quitAt, kQuitButton);
    s.tap(firstAt, c.first);
    // Falls 0.2 s into the 0.4 s closing, while the popup is still there to receive it.
    s.tap(firstAt + 0.2, c.second);
    s.dump(firstAt + 0.35);
    s.dump(firstAt + 0.4 + 2.5);
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(firstAt + 4), "--arc4random", kBankDraw});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    // Starts after the quit button's own sound, 0.8 s earlier, so the one sound counted belongs to
    // the first button.
    EXPECT_EQ(timesBetween(run, "sound", "file", "TapSound.mp3", firstAt - 0.01, firstAt + 1).size(), 1u)
        << "the second button was taken";
    EXPECT_EQ(run.timesOf("removed", "class", "ExitPopup").size(), 1u);
    EXPECT_EQ(run.timesOf("added", "class", "WrongAns").size(), c.ends ? 1u : 0u);
    // Taken 0.05 s before the popup goes, so neither order has resumed the countdown yet.
    auto halted = timerValue(dumpAt(run, 0));
    auto later = timerValue(dumpAt(run, 1));
    ASSERT_TRUE(halted && later) << "the countdown label was not found";
    // After Yes the value must not move; after No it loses ticks at 0.4, 1.4 and 2.4 s.
    EXPECT_EQ(*later, c.ends ? *halted : *halted - 3);
}

// Each order catches a different slip: a late No would restart the countdown of an ended game, a
// late Yes would end a resumed one.
INSTANTIATE_TEST_SUITE_P(Orders, QuitBoth,
                         ::testing::Values(BothCase{"YesThenNo", kYes, kNo, true},
                                           BothCase{"NoThenYes", kNo, kYes, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
