// The play screen as a player meets it: the intro of a question, answering,
// the climb through all sixteen, the countdown and the lifelines.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenarios/PlayScenario.h"

using namespace scenario;

namespace {

// Goes to each ladder lookup and each headless run. A ladder's times, right options and answer
// texts describe a run only when both got the same seed, so change it here and nowhere else.
const std::string kSeed = "7";

std::string answerTextOf(const json& dump, int option)
{
    const auto labels = optionLabels(dump);
    const auto k = static_cast<std::size_t>(option);
    return k < labels.size() && !labels[k].is_null() ? labels[k].value("text", "") : "<none>";
}

}  // namespace

// ------------------------------------------------------------------ intro

TEST(PlayScreenIntro, FramesAndLifelinesSlideInOnTheFirstQuestionsTimeline)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double e = ladder.entry;
    Script s = launchIntoGame();
    // The offsets in seconds at which the screen is recorded. Every dumpAt below asks for one of
    // these moments, so a check at a new time needs its offset added here.
    for (double d : {2.9, 3.4, 4.9, 5.4, 5.9, 6.3}) s.dump(e + d);
    const Game run = play(s, kSeed, e + 7);

    const auto y = [](const json& n) { return n["y"].get<double>(); };
    const auto x = [](const json& n) { return n["x"].get<double>(); };
    // at(0) throws when the sprite is missing, which ends the test instead of reading past an
    // empty result.
    const auto question = [&](double d) { return sprites(run.dumpAt(e + d), "Playarea", "PA_QuesBox.png").at(0); };
    EXPECT_EQ(y(question(2.9)), -246) << "the question frame waits below the screen";
    EXPECT_EQ(y(question(3.4)), 354);

    for (int i = 0; i < 4; ++i) {
        const auto at = [&](double d) { return optionFrames(run.dumpAt(e + d)).at(static_cast<std::size_t>(i)); };
        // Even options come in from the left and odd ones from the right: option 1 waits 600 to
        // the right of its resting place, option 2 600 to the left.
        const double side = i % 2 == 0 ? -600 : 600;
        EXPECT_EQ(x(at(4.9)), kOption[i].x + side) << "option " << i << " waits at the side";
        EXPECT_EQ(x(at(5.4)), kOption[i].x) << "option " << i;
        EXPECT_EQ(y(at(5.4)), kOption[i].y) << "option " << i;
    }
    // The option frames have already arrived at 5.4 s while their round parts are still fully
    // transparent; half a second later those are opaque.
    for (const auto& round : sprites(run.dumpAt(e + 5.4), "Playarea", "PA_AnsBOXRound.png")) {
        EXPECT_EQ(round["opacity"], 0);
    }
    for (const auto& round : sprites(run.dumpAt(e + 5.9), "Playarea", "PA_AnsBOXRound.png")) {
        EXPECT_EQ(round["opacity"], 255);
    }

    for (int k = 0; k < 4; ++k) {
        const std::string image = "PA_LifeLine_" + std::to_string(k + 1) + ".png";
        const json before = sprites(run.dumpAt(e + 4.9), "Playarea", image).at(0);
        const json after = sprites(run.dumpAt(e + 6.3), "Playarea", image).at(0);
        EXPECT_EQ(y(before), 951) << image << " waits above the top edge";
        EXPECT_EQ(y(after), 451) << image << " comes to rest";
        // The slots lie 100 apart, at 438, 538, 638 and 738. The fourth makes the same 500 drop as
        // the others and differs only in opacity.
        EXPECT_EQ(x(after), 438 + 100 * k);
        EXPECT_EQ(after["opacity"], k == 3 ? 0 : 255) << "only the fourth slot is invisible";
    }
    for (const auto& badge : sprites(run.dumpAt(e + 6.3), "Playarea", "WatchVideo.png")) {
        EXPECT_EQ(badge["opacity"], 0) << "a video badge shows before any lifeline was used";
    }
}

// ------------------------------------------------------------ question flow

TEST(PlayScreenIntro, OnlyTheTouchAtSixPointFourSecondsIsTaken)
{
    // A ladder counts from zero, so right[0] and ready[0] belong to question 1.
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double e = ladder.entry;
    const int right = ladder.right[0];
    Script s = launchIntoGame();
    // Frames at rest from 5.4 s, and the frame before touches come on.
    s.tap(e + 5.6, kOption[right]);
    // One tap a frame before the limit and one on it pin the start of input to a single frame. All
    // three taps hit the right option, so an early one that was taken would log "Ans Right" at the
    // wrong time.
    s.tap(e + kFirstTouch - kFrame, kOption[right]);
    s.tap(e + kFirstTouch, kOption[right]);
    s.dump(e + kFirstTouch + 0.5);
    const Game run = play(s, kSeed, e + 8);

    // Comparing the whole vector checks count and time together: a second lock would lengthen it,
    // an early one would change its value.
    EXPECT_EQ(run.logTimes("Ans Right"), std::vector<double>({onFrame(e + kFirstTouch)}))
        << "only the touch at 6.4 s after entering the play screen may lock an option";
    EXPECT_EQ(run.sounds("TapSound.mp3", e, e + 8).size(), 1u) << "the intro touches made a sound";
    const auto frames = optionFrames(run.dumpAt(e + kFirstTouch + 0.5));
    // Stops the test here if a frame is missing, because the next line indexes without a check.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[static_cast<std::size_t>(right)]["image"], "PA_AnsBox_Yellow.png");
}

TEST(PlayScreenFlow, SixteenRightAnswersEndInTheTopPrizePopup)
{
    const Ladder& ladder = ladderFor(kSeed);
    Script s = launchIntoGame();
    // Scripts the right answers to questions 1 to 15 and returns the time at which question 16 can
    // be touched. That last tap is left to the test.
    const double q16 = answerRightUpTo(s, ladder, 16);
    s.dump(ladder.ready[0] - 0.5);
    s.dump(q16 - 0.5);
    s.tap(q16, kOption[ladder.right[15]]);
    // After the last question the popup opens 3.3 s after the tap, with no next question in
    // between.
    const double popupAt = q16 + 3.3;
    s.dump(popupAt + 0.6 - kFrame);
    s.dump(popupAt + 0.6);
    s.dump(popupAt + 30);
    const Game run = play(s, kSeed, popupAt + 31);

    EXPECT_EQ(run.logTimes("Ans Right").size(), 16u);
    EXPECT_EQ(run.logsStartingWith("Ans is : ").size(), 16u) << "a seventeenth question was started";
    EXPECT_EQ(run.times("added", "class", "WrongAns"), std::vector<double>({onFrame(popupAt)}));
    // Each question start adds a PrizeList layer. Searching from a second after the last tap
    // leaves out those of the sixteen real questions.
    EXPECT_TRUE(run.times("added", "class", "PrizeList", q16 + 1).empty()) << "a question began after the last";

    EXPECT_FALSE(label(run.dumpAt(ladder.ready[0] - 0.5), "Playarea", "1,000").is_null());
    EXPECT_FALSE(label(run.dumpAt(q16 - 0.5), "Playarea", "7,00,00,000").is_null());

    // Taken half a minute after the popup opened, so this is the lasting end state and not a
    // passing moment of the fade.
    const json end = run.dumpAt(popupAt + 30);
    EXPECT_EQ(texts(end, "WrongAns"), std::vector<std::string>({"You Won(INR) : 7,00,00,000"}));
    EXPECT_EQ(sprites(end, "WrongAns", "PA_Home.png").size(), 1u);
    const auto dimmer = sprites(end, "Playarea", "BGFullBlack.png");
    ASSERT_EQ(dimmer.size(), 1u);
    EXPECT_EQ(dimmer[0]["opacity"], 0) << "the screen stays black under the last popup";

    EXPECT_TRUE(particles(run.dumpAt(popupAt + 0.6 - kFrame), "FullScreenParti.plist").empty());
    EXPECT_EQ(particles(run.dumpAt(popupAt + 0.6), "FullScreenParti.plist").size(), 1u);
}

TEST(PlayScreenFlow, ARightAnswerTurnsGreenAndTheNextQuestionHasFreshTexts)
{
    const Ladder& ladder = ladderFor(kSeed, 2);
    const double t = ladder.ready[0];
    const int right = ladder.right[0];
    Script s = launchIntoGame();
    s.tap(t, kOption[right]);
    // The frame before the reveal still has to show the locked colour; together with the dump at
    // 1.0 s this fixes the change to one frame.
    s.dump(t + 1.0 - kFrame);
    s.dump(t + 1.0);
    s.dump(ladder.ready[1]);
    const Game run = play(s, kSeed, ladder.ready[1] + 1);

    EXPECT_EQ(run.sounds("RightQues.mp3"), std::vector<double>({onFrame(t + 1.0)}));
    EXPECT_EQ(optionFrames(run.dumpAt(t + 1.0 - kFrame))[static_cast<std::size_t>(right)]["image"],
              "PA_AnsBox_Yellow.png");
    EXPECT_EQ(optionFrames(run.dumpAt(t + 1.0))[static_cast<std::size_t>(right)]["image"], "PA_AnsBox_Green.png");

    const json next = run.dumpAt(ladder.ready[1]);
    for (const auto& f : optionFrames(next)) EXPECT_EQ(f["image"], "PA_AnsBox_Blue.png");
    EXPECT_EQ(answerTextOf(next, ladder.right[1]), ladder.rightText[1]);
    EXPECT_FALSE(label(next, "Playarea", "2,000").is_null()) << "the prize display did not move up a rung";
    EXPECT_EQ(timerShown(next), "59");
}

namespace {

// The question counts from 1. The amount is the text exactly as the popup prints it, and "0" also
// tells the test to expect no winning effect.
struct WrongAnswerCase {
    int question;
    std::string amount;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const WrongAnswerCase& c, std::ostream* os) { *os << "question " << c.question << " -> " << c.amount; }

class PlayScreenWrongAnswer : public testing::TestWithParam<WrongAnswerCase> {};

}  // namespace

TEST_P(PlayScreenWrongAnswer, EndsWithTheGuaranteedAmountAndWinsEffectOnlyAboveZero)
{
    const auto& [question, amount] = GetParam();
    const Ladder& ladder = ladderFor(kSeed, question);
    const auto q = static_cast<std::size_t>(question - 1);
    Script s = launchIntoGame();
    const double t = answerRightUpTo(s, ladder, question);
    // The option after the right one, wrapping round: 3 becomes 0. It can't equal the right
    // option.
    const int wrong = (ladder.right[q] + 1) % 4;
    s.tap(t, kOption[wrong]);
    const double popupAt = t + kRevealToPopup;
    s.dump(t + 1.0);
    s.dump(popupAt + 0.6 - kFrame);
    s.dump(popupAt + 0.6);
    const Game run = play(s, kSeed, popupAt + 2);

    EXPECT_EQ(run.logTimes("wrong Ans"), std::vector<double>({onFrame(t)}));
    EXPECT_EQ(run.sounds("FailQuest.mp3", t), std::vector<double>({onFrame(t + 1.0)}));
    EXPECT_EQ(optionFrames(run.dumpAt(t + 1.0))[static_cast<std::size_t>(wrong)]["image"], "PA_AnsBox_Red.png");
    EXPECT_EQ(run.times("added", "class", "WrongAns"), std::vector<double>({onFrame(popupAt)}));

    const json shown = run.dumpAt(popupAt + 0.6);
    // The full list is compared, so an extra, missing or reordered line fails as well.
    EXPECT_EQ(texts(shown, "WrongAns"), std::vector<std::string>({"Oops! It was Wrong Ans. Better luck next time.",
                                                                  "Right answer is : " + ladder.rightText[q],
                                                                  "You Won(INR) : " + amount}));
    EXPECT_TRUE(particles(run.dumpAt(popupAt + 0.6 - kFrame), "FullScreenParti.plist").empty());
    EXPECT_EQ(particles(shown, "FullScreenParti.plist").size(), amount == "0" ? 0u : 1u)
        << "the winning effect runs exactly when something was won";
    const auto burst = particles(shown, "FullScreenParti2.plist");
    ASSERT_EQ(burst.size(), 1u) << "the silent burst comes in every end of game";
    EXPECT_EQ(burst[0]["x"], 568);
    EXPECT_EQ(burst[0]["y"], 740);
}

// The cases sit on both sides of each guaranteed step: failing on question 5 pays nothing and on 6
// pays 10,000; failing on 10 still pays 10,000 and on 11 pays 3,20,000.
INSTANTIATE_TEST_SUITE_P(Questions, PlayScreenWrongAnswer,
                         testing::Values(WrongAnswerCase{1, "0"}, WrongAnswerCase{5, "0"},
                                         WrongAnswerCase{6, "10,000"}, WrongAnswerCase{10, "10,000"},
                                         WrongAnswerCase{11, "3,20,000"}, WrongAnswerCase{16, "3,20,000"}),
                         [](const auto& p) { return "Q" + std::to_string(p.param.question); });

// ------------------------------------------------------------------ timer

namespace {

struct TimeOverCase {
    int question;
    std::string amount;
};

void PrintTo(const TimeOverCase& c, std::ostream* os) { *os << "question " << c.question << " -> " << c.amount; }

class PlayScreenTimeOver : public testing::TestWithParam<TimeOverCase> {};

}  // namespace

// Plays the same game twice. The first run finds when the clock sounds, the second adds a dump at
// each of those times. This works because seed and taps are the same, so the sounds fall at the
// same moments.
TEST_P(PlayScreenTimeOver, ClockSoundsOnNineToZeroAndThePopupOpensAtZero)
{
    const auto& [question, amount] = GetParam();
    const Ladder& ladder = ladderFor(kSeed, question);
    const auto q = static_cast<std::size_t>(question - 1);
    Script s = launchIntoGame();
    const double ready = answerRightUpTo(s, ladder, question);
    // Longer than the 59 s countdown, so time has run out and the popup is open before the run
    // ends.
    const double until = ready + 70;
    const auto clocks = play(s, kSeed, until).sounds("ClockSound.mp3", ready);
    // Has to be an ASSERT: back() needs a non-empty list, and the unsigned 9 - i below would wrap
    // round with more than ten entries.
    ASSERT_EQ(clocks.size(), 10u) << "the clock sounds on the last ten ticks only";

    // Again, looking at the display at every clock sound.
    s.dump(ready);
    for (double c : clocks) s.dump(c);
    s.dump(clocks.back() + 0.6);
    const Game run = play(s, kSeed, until);
    EXPECT_EQ(timerShown(run.dumpAt(ready)), "59") << "the first tick comes with the touches";
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        EXPECT_EQ(timerShown(run.dumpAt(clocks[i])), std::to_string(9 - i)) << "clock sound " << i;
        if (i > 0) {
            // A tick can only land on a frame, so the gaps vary slightly around one second.
            EXPECT_NEAR(clocks[i] - clocks[i - 1], 1.0, kFrame * 1.5) << "ticks are a second apart";
        }
    }
    // Within a frame, and the trace's rounding to milliseconds.
    EXPECT_NEAR(clocks.back() - ready, 59.0, kFrame * 1.5) << "time runs out 59 s after the first tick";
    EXPECT_EQ(run.times("added", "class", "WrongAns"), std::vector<double>({clocks.back()}))
        << "the time-over popup opens with the tick that shows 0";

    const json shown = run.dumpAt(clocks.back() + 0.6);
    EXPECT_EQ(texts(shown, "WrongAns"), std::vector<std::string>({"Oops! Time is Over.",
                                                                  "Right answer is : " + ladder.rightText[q],
                                                                  "You Won(INR) : " + amount}));
    EXPECT_EQ(particles(shown, "FullScreenParti.plist").size(), amount == "0" ? 0u : 1u);
}

// One case for the first question, one later but still below the first guaranteed amount, and one
// above it. All lie before question 11, from which there is no countdown.
INSTANTIATE_TEST_SUITE_P(Questions, PlayScreenTimeOver,
                         testing::Values(TimeOverCase{1, "0"}, TimeOverCase{4, "0"}, TimeOverCase{8, "10,000"}),
                         [](const auto& p) { return "Q" + std::to_string(p.param.question); });

TEST(PlayScreenTimer, LockingWithThreeSecondsLeftFreezesTheDisplay)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double ready = ladder.ready[0];
    // A trial run without any answer, used only to learn the tick times.
    const auto clocks = play(launchIntoGame(), kSeed, ready + 70).sounds("ClockSound.mp3");
    ASSERT_EQ(clocks.size(), 10u);
    // Clock sound i shows 9 - i, so index 6 is the tick that shows 3.
    const double showsThree = clocks[6];  // 9, 8, 7, 6, 5, 4, 3

    Script s = launchIntoGame();
    s.tap(showsThree, kOption[ladder.right[0]]);
    s.dump(showsThree + 0.5);
    s.dump(showsThree + 2.5);
    const double next = showsThree + kNextTouch;
    s.dump(next);
    // The second countdown starts at 59 and would reach 9 only after 50 s. Stopping after 40 s
    // keeps its clock sounds out of the check for silence below.
    const Game run = play(s, kSeed, next + 40);

    EXPECT_EQ(run.logTimes("Ans Right"), std::vector<double>({showsThree}));
    EXPECT_EQ(timerShown(run.dumpAt(showsThree + 0.5)), "3");
    // Two more ticks would have passed by now, so a running countdown would show 1.
    EXPECT_EQ(timerShown(run.dumpAt(showsThree + 2.5)), "3") << "the countdown went on after the lock";
    // Starts one frame late to leave out the sound of the tick on which the answer was locked.
    EXPECT_EQ(run.sounds("ClockSound.mp3", showsThree + kFrame).size(), 0u);
    EXPECT_TRUE(run.times("added", "class", "WrongAns").empty()) << "time ran out on a locked answer";
    EXPECT_EQ(timerShown(run.dumpAt(next)), "59") << "the next question starts a fresh countdown";
}

// Opens and closes popups on untimed questions, since closing one resumes the countdown on a timed
// question, then leaves each question waiting for 70 s. The hidden display must keep one value
// throughout.
TEST(PlayScreenTimer, QuestionsFromElevenOnAreUntimedAndNothingResumesTheirCountdown)
{
    const Ladder& ladder = ladderFor(kSeed);
    Script s = launchIntoGame();
    const double q11 = answerRightUpTo(s, ladder, 11);
    s.dump(q11);
    // The quit popup's No on question 11.
    s.tap(q11, kQuit);
    s.tap(q11 + 1.0, kExitNo);
    // Phone a friend, closed again, on question 12.
    double t = q11 + 70;
    s.tap(t, kOption[ladder.right[10]]);
    t += kNextTouch;
    s.tap(t, kPhoneFriend);
    s.tap(t + 1.0, kPhoneClose);
    // Every untimed question left waiting longer than a countdown lasts.
    for (int q = 12; q <= 16; ++q) {
        t += 70;
        s.dump(t - 1);
        s.tap(t, kOption[ladder.right[static_cast<std::size_t>(q - 1)]]);
        t += kNextTouch;
    }
    // The loop also adds the step to a next question after the final tap; taking it off gives the
    // time of that tap again.
    const double popupAt = t - kNextTouch + 3.3;
    s.dump(popupAt + 1);
    const Game run = play(s, kSeed, popupAt + 2);

    const double q10Lock = ladder.ready[9];
    EXPECT_TRUE(run.sounds("ClockSound.mp3", q10Lock).empty()) << "an untimed question sounded the clock";
    EXPECT_EQ(run.logTimes("Ans Right").size(), 16u);
    EXPECT_EQ(run.times("removed", "class", "ExitPopup").size(), 1u) << "the quit popup did not close with No";
    EXPECT_EQ(run.times("removed", "class", "PhoneOnFriend").size(), 1u);

    const json onEleven = run.dumpAt(q11);
    const std::string frozen = timerShown(onEleven);
    // Without this, a timer missing from every dump would compare equal to itself in the loop
    // below.
    ASSERT_NE(frozen, "<no timer>");
    // The countdown frame is parked far off the screen, while its label can still be read from the
    // dump.
    EXPECT_EQ(timerFrame(onEleven)["x"], 100000);
    EXPECT_EQ(timerFrame(onEleven)["y"], 100000);
    // Repeats the script's additions in the same order, so that waited - 1 is exactly the time of
    // each dump.
    double waited = q11 + 70 + kNextTouch;
    for (int q = 12; q <= 16; ++q) {
        waited += 70;
        const json d = run.dumpAt(waited - 1);
        EXPECT_EQ(timerShown(d), frozen) << "the hidden countdown moved on question " << q;
        EXPECT_EQ(timerFrame(d)["x"], 100000) << "the countdown frame came back on question " << q;
        waited += kNextTouch;
    }
    EXPECT_EQ(run.times("added", "class", "WrongAns").size(), 1u);
    EXPECT_EQ(texts(run.dumpAt(popupAt + 1), "WrongAns"), std::vector<std::string>({"You Won(INR) : 7,00,00,000"}))
        << "an untimed question ended some other way than by answering";
}

// --------------------------------------------------------------- back key

TEST(PlayScreenBackKey, ChangesNothingOnTheScreenOrInItsPopups)
{
    const Ladder& ladder = ladderFor(kSeed, 2);
    const double e = ladder.entry;
    const double t = ladder.ready[0];
    Script plain = launchIntoGame();
    plain.tap(t, kQuit);
    plain.tap(t + 2.0, kExitNo);
    plain.tap(t + 3.0, kAudiencePoll);
    // The poll opens 0.4 s after its button and its closing button answers 5.4 s after that, so a
    // tap sooner than 5.8 s after the opening one would be lost.
    plain.tap(t + 10.0, kPollClose);
    plain.tap(t + 11.0, kPrizeButton);
    plain.tap(t + 14.0, kFiftyFifty);
    const double answered = t + 15.0;
    plain.tap(answered, kOption[ladder.right[0]]);
    const double q2 = answered + kNextTouch;
    plain.tap(q2, kOption[(ladder.right[1] + 1) % 4]);
    const double popupAt = q2 + kRevealToPopup;
    plain.dump(popupAt + 3);

    // The same game with the back key pressed in every state it passes through.
    Script withKeys = plain;
    // Sixteen presses, spread over the intro, the open popups, the prize list, the reveal, the
    // change of question and the end popup. The count is checked below, so change both together.
    for (double k : {e + 0.5, e + 2.0, e + 6.0, t + 0.5, t + 1.5, t + 3.5, t + 5.0, t + 11.2, t + 12.0, t + 14.2,
                     answered + 0.5, answered + 3.0, answered + 6.0, q2 + 1.0, popupAt + 0.3, popupAt + 2.0}) {
        withKeys.back(k);
    }
    const Game a = play(plain, kSeed, popupAt + 4);
    const Game b = play(withKeys, kSeed, popupAt + 4);

    // The key presses are traced as input events themselves, so these are dropped before
    // comparing. All other events must match in content and order.
    const auto withoutInput = [](const Game& g) {
        std::vector<json> out;
        for (const auto& ev : g.trace.events) {
            if (ev.value("ev", "") != "input") out.push_back(ev);
        }
        return out;
    };
    EXPECT_EQ(b.trace.of("input").size() - a.trace.of("input").size(), 16u);
    EXPECT_EQ(withoutInput(a), withoutInput(b)) << "the back key changed the course of the game";
    // The game went through the states meant.
    EXPECT_EQ(a.times("removed", "class", "ExitPopup").size(), 1u);
    EXPECT_EQ(a.times("removed", "class", "AudiencePoll").size(), 1u);
    // One for the start of each of the two questions and one for the prize button.
    EXPECT_EQ(a.times("added", "class", "PrizeList").size(), 3u);
    EXPECT_EQ(a.logTimes("Ans Right").size(), 1u);
    EXPECT_EQ(texts(b.dumpAt(popupAt + 3), "WrongAns").size(), 3u) << "the game did not reach its end popup";
}
