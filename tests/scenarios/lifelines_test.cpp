// The audience-poll and phone-a-friend popups, played through the headless
// program as a player would: open the lifeline, watch, close.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "tests/scenarios/PopupScript.h"

using namespace popups;

namespace {

// Bank draw with `rightIndex` right on question 1, or a failed test.
std::uint32_t requireBankDraw(int rightIndex)
{
    // ADD_FAILURE marks the test as failed but lets the function go on, which an ASSERT could not
    // do here because it needs a void function. The caller then gets draw 0 and runs to its own
    // check of the right option.
    auto draw = bankDrawFor(rightIndex);
    if (!draw) ADD_FAILURE() << "no play order opens with option " << rightIndex << " right";
    return draw.value_or(0);
}

// The bank's draw comes first because the question order is drawn before the poll can open.
// Swapping the two would change which option is right on question 1 as well as the bar heights.
std::string drawList(std::uint32_t bank, std::uint32_t poll)
{
    return std::to_string(bank) + "," + std::to_string(poll);
}

// ---- audience poll: the settled bars ------------------------------------

struct PollCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must differ from case to case.
    const char* name;
    int rightIndex;       // 0..3
    // Unsigned matters for the largest draw: 4294967295 mod 36 is 3, so the right option gets 63
    // per cent. Read as a signed -1 it would give 59.
    std::uint32_t draw;   // the poll's arc4random value
    // Draw 35 with A right gives R = 95 and leaves 5 to share: B gets 5 / 4 = 1.25 per cent, C 5 /
    // 6 = 0.83333 and D 5 / 8 = 0.625. The four heights need not add up to 1.
    std::array<double, 4> heights;  // settled bar heights, A..D, as fractions of full height
};

// GoogleTest finds this by the argument's type and prints the case name on a failure; without it
// the struct would be shown as raw bytes.
void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }

class AudiencePollShares : public ::testing::TestWithParam<PollCase> {};

// Two dumps are compared: one just after the popup opens, which supplies the full bar height, and
// one after the bars have stopped. Heights are checked as the node's scale and as a share of that
// measured height.
TEST_P(AudiencePollShares, BarsSettleAtTheAudienceShares)
{
    const PollCase& c = GetParam();
    const double useAt = firstTouchesOnAt() + 0.2;
    Script s = enterGame();
    s.tap(useAt, kAudiencePollButton);
    s.dump(useAt + 0.5);   // bar D still waits at full height
    s.dump(useAt + 7.0);   // every bar has settled (6.0 s after the popup opened)
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(useAt + 8), "--arc4random",
                                             drawList(requireBankDraw(c.rightIndex), c.draw)});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    auto question = questionStarted(run, 0);
    // The expected heights hold only when the right option sits where the case says, so a wrong
    // bank draw stops the test here instead of showing up as four wrong bars.
    ASSERT_TRUE(question && question->rightIndex == c.rightIndex) << "question 1 does not have the expected right option";
    ASSERT_TRUE(addedAt(run, "AudiencePoll")) << "the audience poll never opened";

    const json early = dumpAt(run, 0);
    const json late = dumpAt(run, 1);
    auto earlyBars = nodesWhere(early, "AudiencePoll", "sprite", "image", "ProgressBar.png");
    auto bars = nodesWhere(late, "AudiencePoll", "sprite", "image", "ProgressBar.png");
    auto letters = nodesWhere(late, "AudiencePoll", "label");
    ASSERT_EQ(earlyBars.size(), 4u);
    ASSERT_EQ(bars.size(), 4u);
    ASSERT_EQ(letters.size(), 4u);
    ASSERT_EQ(earlyBars[3]["scale"][1].get<double>(), 1.0) << "bar D should stand at full height during its delay";
    // Bar D is the yardstick for all four bars, which works only while it is still unscaled; hence
    // the check for exactly 1.0 before this line. The dump comes 0.1 s after the popup opens.
    const double full = earlyBars[3]["box"][3].get<double>();
    ASSERT_GT(full, 0);

    const char* names[4] = {"A", "B", "C", "D"};
    for (std::size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(std::string("bar ") + names[j]);
        // The bar stands above its letter and grows up from its foot.
        EXPECT_EQ(letters[j]["text"], names[j]);
        EXPECT_DOUBLE_EQ(bars[j]["x"].get<double>(), letters[j]["x"].get<double>());
        EXPECT_DOUBLE_EQ(bars[j]["box"][1].get<double>(), 264.0) << "the bar's foot moved";
        EXPECT_EQ(bars[j]["actions"], 0) << "the bar is still moving 7 s after the poll opened";
        // The scale is compared within 6e-4 and the measured box below within 1e-4, which still
        // leaves room for table values cut off at seven decimals, such as 0.0083333.
        EXPECT_NEAR(bars[j]["scale"][1].get<double>(), c.heights[j], 6e-4);
        EXPECT_NEAR(bars[j]["box"][3].get<double>() / full, c.heights[j], 1e-4);
        EXPECT_DOUBLE_EQ(bars[j]["scale"][0].get<double>(), 1.0);
    }
}

// R = (draw mod 36) + 60 goes to the right option; each wrong option j gets
// (100 - R) / (2 (j + 1)) per cent, by its position A..D.
INSTANTIATE_TEST_SUITE_P(
    Draws, AudiencePollShares,
    ::testing::Values(PollCase{"A_right_R95", 0, 35, {0.95, 0.0125, 0.0083333, 0.00625}},
                      PollCase{"A_right_R60", 0, 0, {0.60, 0.10, 0.0666667, 0.05}},
                      PollCase{"B_right_R63_from_the_largest_draw", 1, 4294967295u, {0.185, 0.63, 0.0616667, 0.04625}},
                      PollCase{"C_right_R60", 2, 72, {0.20, 0.10, 0.60, 0.05}},
                      PollCase{"D_right_R95", 3, 71, {0.025, 0.0125, 0.0083333, 0.95}},
                      PollCase{"D_right_R60", 3, 36, {0.20, 0.10, 0.0666667, 0.60}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- audience poll: the close button ------------------------------------

TEST(AudiencePollClose, ClosesOnlyOnceTheFirstBarHasSettledAndResumesTheCountdownOnce)
{
    // The script brackets two moments: taps before and after the close button goes live, then
    // dumps before and after the popup leaves 0.4 s later. Moving one of these times means
    // checking the others around it.
    const double useAt = firstTouchesOnAt() + 0.2;
    const double openAt = useAt + 0.4;
    const Point close{568, 160};
    Script s = enterGame();
    s.tap(useAt, kAudiencePollButton);
    s.tap(openAt + 2.0, close);    // the button is not there yet
    s.tap(openAt + 5.2, close);    // nor just before the first bar settles
    s.dump(openAt + 5.2);
    s.tap(openAt + 5.3, close);    // now it is
    s.dump(openAt + 5.3 + 0.35);   // still closing
    s.dump(openAt + 5.3 + 0.45);   // closed: one tick at once
    // This is 2.5 s after the popup has gone. Ticks fall at 0, 1 and 2 s after that, so the
    // display is three below the value it was frozen at.
    s.dump(openAt + 5.3 + 0.4 + 2.5);  // two more ticks, not more
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(openAt + 12), "--arc4random", "5,20"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    auto opened = addedAt(run, "AudiencePoll");
    ASSERT_TRUE(opened) << "the audience poll never opened";
    // Actions take effect on frames, so a time read from the trace may be up to one frame away
    // from the scripted one; the extra 1e-6 absorbs rounding.
    ASSERT_NEAR(*opened, openAt, kFrame + 1e-6) << "the poll should open 0.4 s after the lifeline is used";
    const json before = dumpAt(run, 0);
    auto buttons = nodesWhere(before, "AudiencePoll", "sprite", "image", "MS_play.png");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]["scale"][0], 0.0) << "the close button shows before the first bar has settled";

    // The index must pick the tap at openAt + 5.3, the last one in the script. Adding or removing
    // an earlier tap shifts it.
    auto lastTap = inputAt(run, "tap", 4);
    ASSERT_TRUE(lastTap);
    auto removed = removedAt(run, "AudiencePoll");
    ASSERT_TRUE(removed) << "the close button did not close the poll after 5.25 s";
    EXPECT_NEAR(*removed, *lastTap + 0.4, kFrame + 1e-6) << "the poll should go 0.4 s after the close tap";
    // Counting starts when the popup opens, which leaves out the tap on the lifeline button
    // itself, and the window reaches past the end of the run at openAt + 12. The two early taps
    // must therefore be silent.
    EXPECT_EQ(timesBetween(run, "sound", "file", "TapSound.mp3", *opened, *opened + 20).size(), 1u)
        << "only the tap that closed the poll may sound";

    auto closing = timerValue(dumpAt(run, 1));
    auto resumed = timerValue(dumpAt(run, 2));
    auto later = timerValue(dumpAt(run, 3));
    ASSERT_TRUE(closing && resumed && later) << "the countdown label was not found";
    EXPECT_EQ(*resumed, *closing - 1) << "closing should tick the countdown once at once";
    // A countdown started twice by the close would have dropped by more than three here, so this
    // also guards against a doubled timer.
    EXPECT_EQ(*later, *closing - 3) << "the countdown should run at one tick a second after closing";
}

// ---- phone a friend ------------------------------------------------------

struct FriendCase {
    int rightIndex;
    const char* letter;
};

void PrintTo(const FriendCase& c, std::ostream* os) { *os << "option " << c.letter << " right"; }

class PhoneAFriend : public ::testing::TestWithParam<FriendCase> {};

// The same closing checks as for the poll, but with the close tap only 0.1 s after the popup
// opens, since this popup has no bars to wait for.
TEST_P(PhoneAFriend, NamesTheRightLetterAndClosesAtOnce)
{
    const FriendCase& c = GetParam();
    const double useAt = firstTouchesOnAt() + 0.2;
    const double openAt = useAt + 0.4;
    const Point close{568, 339};
    Script s = enterGame();
    s.tap(useAt, kPhoneAFriendButton);
    // The dump shares its time with the close tap below and supplies both the popup's contents and
    // the frozen countdown value that the later dumps are measured against.
    s.dump(openAt + 0.1);
    s.tap(openAt + 0.1, close);  // live from the start
    s.dump(openAt + 0.1 + 0.45);
    s.dump(openAt + 0.1 + 0.4 + 2.5);
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(openAt + 6), "--arc4random",
                                             std::to_string(requireBankDraw(c.rightIndex))});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    auto question = questionStarted(run, 0);
    ASSERT_TRUE(question && question->rightIndex == c.rightIndex) << "question 1 does not have the expected right option";

    const json open = dumpAt(run, 0);
    auto labels = nodesWhere(open, "PhoneOnFriend", "label");
    ASSERT_EQ(labels.size(), 1u) << "the friend should say one letter and nothing else";
    EXPECT_EQ(labels[0]["text"], c.letter) << "the friend named the wrong option";
    EXPECT_EQ(labels[0]["color"], json::array({255, 255, 0, 255}));
    EXPECT_DOUBLE_EQ(labels[0]["x"].get<double>(), 673.0);
    EXPECT_DOUBLE_EQ(labels[0]["y"].get<double>(), 452.0);
    auto overlay = nodesWhere(open, "PhoneOnFriend", "sprite", "image", "PA_call2.png");
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0]["actions"], 1) << "the call overlay should be blinking";

    auto tap = inputAt(run, "tap", 2);
    auto removed = removedAt(run, "PhoneOnFriend");
    ASSERT_TRUE(tap && removed) << "the close button did not close the popup right after it opened";
    EXPECT_NEAR(*removed, *tap + 0.4, kFrame + 1e-6);

    auto frozen = timerValue(open);
    auto resumed = timerValue(dumpAt(run, 1));
    auto later = timerValue(dumpAt(run, 2));
    ASSERT_TRUE(frozen && resumed && later) << "the countdown label was not found";
    EXPECT_EQ(*resumed, *frozen - 1) << "closing should tick the countdown once at once";
    EXPECT_EQ(*later, *frozen - 3) << "the countdown should run at one tick a second after closing";
}

// The letter serves as the test name's suffix, so each case needs a different one.
INSTANTIATE_TEST_SUITE_P(RightOptions, PhoneAFriend,
                         ::testing::Values(FriendCase{0, "A"}, FriendCase{1, "B"}, FriendCase{2, "C"},
                                           FriendCase{3, "D"}),
                         [](const auto& p) { return std::string(p.param.letter); });

// A later question, with the friend still never wrong.
TEST(PhoneAFriendLater, NamesTheRightLetterOnALaterQuestion)
{
    // The climb yields a script that has already answered the earlier questions, plus the time at
    // which question 4 takes touches. If it fails, neither can be used, so the test stops.
    Climb climb = climbTo(4, {"--arc4random", "9"});
    ASSERT_TRUE(climb.ok) << climb.failure;
    Script s = climb.script;
    const double useAt = climb.touchesOnAt + 0.2;
    s.tap(useAt, kPhoneAFriendButton);
    s.dump(useAt + 0.6);
    // The whole game is replayed from launch with the climb's draw, 9. Another draw would reorder
    // the questions, and climb.question would no longer describe the one on screen.
    HeadlessRun run = runHeadless(s.text(), {"--until", std::to_string(useAt + 2), "--arc4random", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    auto labels = nodesWhere(dumpAt(run, 0), "PhoneOnFriend", "label");
    ASSERT_EQ(labels.size(), 1u) << "phone a friend did not open on question 4";
    const char* letters[4] = {"A", "B", "C", "D"};
    EXPECT_EQ(labels[0]["text"], letters[climb.question.rightIndex]);
}

}  // namespace
