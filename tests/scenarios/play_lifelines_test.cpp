// The play screen's lifeline buttons: the video buy-back of the audience
// poll and phone a friend, and the 50:50.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenarios/PlayScenario.h"

using namespace scenario;

namespace {

// The right answers and times from ladderFor hold only for a game played with the same seed, so
// both calls must be given this value.
const std::string kSeed = "7";

// k counts from 0 while the image names count from 1. The -1 for a missing or doubled sprite
// matches none of the opacities expected here, so a wrong lookup fails the test instead of reading
// as hidden.
int lifelineOpacity(const json& dump, int k)
{
    const auto l = sprites(dump, "Playarea", "PA_LifeLine_" + std::to_string(k + 1) + ".png");
    return l.size() == 1 ? l[0]["opacity"].get<int>() : -1;
}

// The four badges share one image, so only their order in the dump tells them apart. With more or
// fewer than four, position k would no longer mean lifeline k, and the result is -1.
int badgeOpacity(const json& dump, int k)
{
    const auto badges = sprites(dump, "Playarea", "WatchVideo.png");
    return badges.size() == 4 ? badges[static_cast<std::size_t>(k)]["opacity"].get<int>() : -1;
}

std::vector<double> videoRequests(const Game& run, double from = -1, double to = 1e9)
{
    return run.times("java", "method", "ShowRewardedVideo", from, to);
}

std::vector<int> optionLabelOpacities(const json& dump)
{
    std::vector<int> out;
    // An absent label keeps its place as -1, so index i still means option i.
    for (const auto& l : optionLabels(dump)) out.push_back(l.is_null() ? -1 : l["opacity"].get<int>());
    return out;
}

struct BuyBackCase {
    const char* name;
    // Counts from 0 and serves both to find the sprites and to form the name of the VideoAdshow_
    // setting.
    int lifeline;
    Point button;
    // The class name under which the trace records the popup being added.
    const char* popup;
    Point close;
    // From the popup's opening to the moment its close button takes a tap.
    double closeAfter;
};

void PrintTo(const BuyBackCase& c, std::ostream* os) { *os << c.name; }

class PlayScreenBuyBack : public testing::TestWithParam<BuyBackCase> {};

}  // namespace

// The three touches have different effects: the first opens the popup and leaves the lifeline
// bright, the second asks for the video, the third opens the popup again and dims the lifeline for
// good.
TEST_P(PlayScreenBuyBack, FirstGameOffersTheVideoOnceAndTheThirdTouchUsesTheLifelineUp)
{
    const BuyBackCase& c = GetParam();
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double use = ladder.ready[0];
    // The popup opens 0.4 s after the use. For the poll, closeAfter is 6.1, so the close tap falls
    // at use + 6.5, the video touch at use + 7.5 and the last touch at use + 8.5.
    const double close = use + 0.4 + c.closeAfter;
    const double video = close + 1.0;
    const double reuse = video + 1.0;
    Script s = launchIntoGame();
    s.tap(use, c.button);
    s.dump(use + kFrame);
    // One frame before the badge is due; with the dump at use + 1.0 it pins the badge to a single
    // frame.
    s.dump(use + 1.0 - kFrame);
    s.dump(use + 1.0);
    s.tap(close, c.close);
    s.tap(video, c.button);
    // Follows the tap at the same time, so it shows the badge already gone.
    s.dump(video);
    s.tap(reuse, c.button);
    s.dump(reuse + 0.5);
    s.dump(reuse + 1.5);
    const Game run = play(s, kSeed, reuse + 2);

    const std::string key = "VideoAdshow_" + std::to_string(c.lifeline);
    // Settings written before the play screen is entered are left out by the start time, so
    // exactly one entry means the flag was cleared at the first use and not touched again at the
    // third.
    EXPECT_EQ(run.times("setting", "key", key, ladder.entry), std::vector<double>({onFrame(use)}))
        << "the offer is granted, and its flag cleared, at the first use only";
    EXPECT_EQ(run.times("added", "class", c.popup), std::vector<double>({onFrame(use + 0.4), onFrame(reuse + 0.4)}))
        << "the popup opens at the first and third touch, not at the video touch";
    EXPECT_EQ(run.sounds("LIFELINE.mp3"), std::vector<double>({onFrame(use), onFrame(reuse)}));

    EXPECT_EQ(lifelineOpacity(run.dumpAt(use + kFrame), c.lifeline), 255) << "an offered lifeline stays bright";
    EXPECT_EQ(badgeOpacity(run.dumpAt(use + 1.0 - kFrame), c.lifeline), 0);
    EXPECT_EQ(badgeOpacity(run.dumpAt(use + 1.0), c.lifeline), 255) << "the badge shows 1.0 s after the use";

    EXPECT_EQ(badgeOpacity(run.dumpAt(video), c.lifeline), 0);
    EXPECT_EQ(videoRequests(run), std::vector<double>({onFrame(video)}));
    EXPECT_TRUE(run.sounds("TapSound.mp3", video, video).empty()) << "the video touch makes no sound";
    EXPECT_EQ(lifelineOpacity(run.dumpAt(video), c.lifeline), 255);

    EXPECT_EQ(lifelineOpacity(run.dumpAt(reuse + 0.5), c.lifeline), 160) << "the bought-back use leaves it used";
    // An offer would show its badge 1.0 s after the use; looking at 1.5 s leaves half a second to
    // spare.
    EXPECT_EQ(badgeOpacity(run.dumpAt(reuse + 1.5), c.lifeline), 0) << "a second offer was made";
}

INSTANTIATE_TEST_SUITE_P(
    Lifelines, PlayScreenBuyBack,
    testing::Values(BuyBackCase{"AudiencePoll", 0, kAudiencePoll, "AudiencePoll", kPollClose, 6.1},
                    BuyBackCase{"PhoneOnFriend", 1, kPhoneFriend, "PhoneOnFriend", kPhoneClose, 0.5}),
    [](const auto& p) { return std::string(p.param.name); });

// Phone a friend closes at once, so a player can use it a second time within
// the second before its offer shows. That second use leaves it used up, and a
// used lifeline never shows its badge: no offer is left that no touch can
// reach, and the dim lifeline takes no more touches.
TEST(PlayScreenBuyBackEarly, ASecondUseBeforeTheBadgeShowsLeavesThePhoneUsedWithoutABadge)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double use = ladder.ready[0];
    // The first popup opens at use + 0.4 and is gone at use + 0.85, just in time for the second
    // touch at use + 0.9. That touch must come before use + 1.0, when the badge would appear.
    const double close = use + 0.45;   // the popup opened at use + 0.4
    const double again = use + 0.9;    // the popup is gone at close + 0.4
    const double closeAgain = again + 0.5;
    Script s = launchIntoGame();
    s.tap(use, kPhoneFriend);
    s.tap(close, kPhoneClose);
    s.tap(again, kPhoneFriend);
    s.dump(again + kFrame);
    s.dump(use + 1.0);
    s.dump(use + 3.0);
    s.tap(closeAgain, kPhoneClose);
    s.tap(use + 4.0, kPhoneFriend);
    s.dump(use + 5.0);
    const Game run = play(s, kSeed, use + 6);

    EXPECT_EQ(run.times("added", "class", "PhoneOnFriend"), std::vector<double>({onFrame(use + 0.4), onFrame(again + 0.4)}))
        << "the touch within the second uses the lifeline: its popup opens";
    EXPECT_EQ(run.times("removed", "class", "PhoneOnFriend").size(), 2u);
    EXPECT_EQ(run.sounds("LIFELINE.mp3"), std::vector<double>({onFrame(use), onFrame(again)}));
    EXPECT_EQ(lifelineOpacity(run.dumpAt(again + kFrame), 1), 160);
    // The three moments are the one when the badge was due, a later one, and one after the extra
    // touch at use + 4.0, which must not bring the offer back.
    for (const double t : {use + 1.0, use + 3.0, use + 5.0}) {
        const json dump = run.dumpAt(t);
        EXPECT_EQ(lifelineOpacity(dump, 1), 160) << "at " << t;
        EXPECT_EQ(badgeOpacity(dump, 1), 0) << "a badge shows on the used lifeline at " << t;
    }
    EXPECT_EQ(run.times("setting", "key", "VideoAdshow_1", ladder.entry), std::vector<double>({onFrame(use)}))
        << "the offer's flag is cleared once, at the first use";
    EXPECT_TRUE(videoRequests(run).empty());
    EXPECT_TRUE(run.sounds("TapSound.mp3", use + 4.0, use + 4.0).empty()) << "the used lifeline took a touch";
}

TEST(PlayScreenBuyBackLater, ASecondGameOfTheSameRunHasNoOffer)
{
    // First game: both offers taken up, then a wrong answer and home.
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    Script s = launchIntoGame();
    s.tap(t, kAudiencePoll);
    s.tap(t + 6.5, kPollClose);
    s.tap(t + 7.5, kPhoneFriend);
    s.tap(t + 8.5, kPhoneClose);
    // The next option round is wrong whatever the right one is: for D, (3 + 1) % 4 gives A.
    s.tap(t + 9.5, kOption[(ladder.right[0] + 1) % 4]);
    const double home = t + 9.5 + kRevealToPopup + 1.0;
    s.tap(home, kHome);
    // The script so far is played once just to learn when the menu returned, then extended and
    // played again from launch. This works because the same seed and inputs give the same run.
    const double menuAt = play(s, kSeed, home + 4).sceneTimes("MainScreen").back();
    s.tap(menuAt + 1.5, {940, 355});
    // Index 1 is the second entry to the play screen. The run must last long enough to reach it:
    // about 4.4 s pass from menuAt, made up of 1.5 s to the tap, 0.4 s of delay and 2.5 s of
    // loading.
    const double second = play(s, kSeed, menuAt + 6).playEntry(1);

    const double use = second + kFirstTouch;
    s.tap(use, kAudiencePoll);
    s.dump(use + kFrame);
    s.dump(use + 2.0);
    // The poll has to be closed before the phone can be touched a second later.
    s.tap(use + 6.5, kPollClose);
    s.tap(use + 7.5, kPhoneFriend);
    s.dump(use + 7.5 + kFrame);
    s.dump(use + 9.5);
    const Game run = play(s, kSeed, use + 10);

    // Only entries from the second game count, since the first game cleared both flags itself.
    EXPECT_TRUE(run.times("setting", "key", "VideoAdshow_0", second).empty());
    EXPECT_TRUE(run.times("setting", "key", "VideoAdshow_1", second).empty());
    // In the first game the lifeline stays at 255 after its first use because an offer is on its
    // way; here there is none, so it goes straight to 160.
    EXPECT_EQ(lifelineOpacity(run.dumpAt(use + kFrame), 0), 160) << "the first use dims the audience poll at once";
    EXPECT_EQ(badgeOpacity(run.dumpAt(use + 2.0), 0), 0) << "an offer came in the second game";
    EXPECT_EQ(lifelineOpacity(run.dumpAt(use + 7.5 + kFrame), 1), 160);
    EXPECT_EQ(badgeOpacity(run.dumpAt(use + 9.5), 1), 0);
    EXPECT_EQ(run.times("added", "class", "AudiencePoll", second).size(), 1u);
    EXPECT_EQ(run.times("added", "class", "PhoneOnFriend", second).size(), 1u);
}

TEST(PlayScreenLifelines, TheFourthSlotIsInert)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    Script s = launchIntoGame();
    s.tap(t, kFourthLifeline);
    s.dump(t + 3);
    const Game run = play(s, kSeed, t + 4);

    EXPECT_TRUE(run.sounds("TapSound.mp3", t).empty());
    EXPECT_TRUE(run.sounds("LIFELINE.mp3").empty());
    EXPECT_EQ(lifelineOpacity(run.dumpAt(t + 3), 3), 0);
    // A lifeline that took the touch would freeze the countdown, so a value that has gone on
    // falling shows the tap had no effect.
    EXPECT_EQ(timerShown(run.dumpAt(t + 3)), "56") << "the countdown must run on";
}

// ----------------------------------------------------------------- 50:50

class PlayScreenFiftyFifty : public testing::TestWithParam<std::string> {};

// The game is played twice with one seed: the first run shows which two options vanish, the second
// taps exactly those before giving the right answer.
TEST_P(PlayScreenFiftyFifty, HidesTwoWrongOptionsThatCanNoLongerBeChosen)
{
    const std::string seed = GetParam();
    const Ladder& ladder = ladderFor(seed, 1);
    const int right = ladder.right[0];
    const double t = ladder.ready[0];
    Script s = launchIntoGame();
    s.tap(t, kFiftyFifty);
    s.dump(t + 0.4 - kFrame);
    s.dump(t + 0.4);
    const Game first = play(s, seed, t + 1);
    const auto hiddenOpacities = optionLabelOpacities(first.dumpAt(t + 0.4));
    ASSERT_EQ(hiddenOpacities.size(), 4u);
    EXPECT_EQ(optionLabelOpacities(first.dumpAt(t + 0.4 - kFrame)), std::vector<int>(4, 255));
    EXPECT_EQ(hiddenOpacities[static_cast<std::size_t>(right)], 255) << "the right option was hidden";
    // With the right option already known to be visible, two hidden and two visible labels mean
    // that exactly one wrong option is left.
    EXPECT_EQ(std::count(hiddenOpacities.begin(), hiddenOpacities.end(), 0), 2) << "two options go";
    EXPECT_EQ(std::count(hiddenOpacities.begin(), hiddenOpacities.end(), 255), 2) << "one wrong option stays";
    EXPECT_EQ(lifelineOpacity(first.dumpAt(t + 0.4), 2), 160);

    // The hidden ones take no touch; the right one still does.
    for (int i = 0; i < 4; ++i) {
        // The taps are spaced by option number, the latest possible at t + 1.6, so they are all
        // over before the right answer at t + 2.0.
        if (hiddenOpacities[static_cast<std::size_t>(i)] == 0) s.tap(t + 1.0 + 0.2 * i, kOption[i]);
    }
    s.dump(t + 1.9);
    s.tap(t + 2.0, kOption[right]);
    const double next = t + 2.0 + kNextTouch;
    s.dump(next);
    const Game run = play(s, seed, next + 1);
    // The window opens one frame after the touch on the 50:50, so that touch is not counted, and
    // closes before the right option is tapped.
    EXPECT_TRUE(run.sounds("TapSound.mp3", t + kFrame, t + 1.9).empty()) << "a hidden option took a touch";
    EXPECT_TRUE(run.logTimes("wrong Ans").empty());
    EXPECT_EQ(run.logTimes("Ans Right"), std::vector<double>({onFrame(t + 2.0)}));
    EXPECT_EQ(optionLabelOpacities(run.dumpAt(next)), std::vector<int>(4, 255))
        << "the 50:50 lasts only for its own question";
    EXPECT_EQ(lifelineOpacity(run.dumpAt(next), 2), 160);
}

// Each string is a list of draws. They contain commas, which a test name may not, so the cases
// keep GoogleTest's default numbering.
INSTANTIATE_TEST_SUITE_P(Seeds, PlayScreenFiftyFifty,
                         testing::Values("7", "1,5", "42,0,6", "90,3,1", "12345,6,6,6", "4000000000,2"));

TEST(PlayScreenFiftyFiftyTimer, FreezesTheCountdownUntilTheQuitPopupsNo)
{
    const Ladder& ladder = ladderFor(kSeed, 1);
    const double t = ladder.ready[0];
    Script s = launchIntoGame();
    s.tap(t + 2.0, kFiftyFifty);  // the display shows 57 from t + 2
    s.dump(t + 2.5);
    // Seven seconds after the previous dump: a running countdown would have reached 50 by now.
    s.dump(t + 9.5);
    s.tap(t + 10.0, kQuit);
    s.tap(t + 11.0, kExitNo);  // resumes 0.4 s later
    // The tap on No at t + 11.0 takes 0.4 s to act, and the countdown ticks in that same frame,
    // from 57 to 56. Two seconds later it has ticked twice more, to 54.
    s.dump(t + 11.4);
    s.dump(t + 13.4);
    const Game run = play(s, kSeed, t + 14);

    EXPECT_EQ(timerShown(run.dumpAt(t + 2.5)), "57");
    EXPECT_EQ(timerShown(run.dumpAt(t + 9.5)), "57") << "the countdown ran on after the 50:50";
    EXPECT_EQ(timerShown(run.dumpAt(t + 11.4)), "56") << "No on the quit popup resumes it at once";
    EXPECT_EQ(timerShown(run.dumpAt(t + 13.4)), "54");
}
