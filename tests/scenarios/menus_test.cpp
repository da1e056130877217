// The main menu and the loading screen, played through the headless program:
// the loop from launch to launch, the sound toggle, the exit dialog, and a
// loading screen that nothing can hurry or turn round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/support/Headless.h"

namespace {

using nlohmann::json;

// Nodes of a dump showing an image, in drawing order.
std::vector<json> withImage(const json& nodes, const std::string& image)
{
    std::vector<json> out;
    for (const auto& n : nodes) {
        // Nodes without an image count as having an empty name, so they do not throw here.
        if (n.value("image", "") == image) out.push_back(n);
    }
    return out;
}

// front() on an empty list is undefined. The -1 stands for an event that never came and lets the
// time comparisons fail in the usual way.
double first(const std::vector<double>& v) { return v.empty() ? -1 : v.front(); }

// Collects the question order of each bank from the log and returns the number of lines read over
// all banks. Index 0 opens a new order: "MainQuestion 0= 12" starts a list with 12, and
// "MainQuestion 1= 5" adds 5 to it. The first such line must therefore have index 0, or back()
// would be called on an empty list.
int bankOrders(const HeadlessRun& run, std::vector<std::vector<int>>* orders)
{
    int lines = 0;
    for (const auto& text : run.logs()) {
        int i = 0, r = 0;
        // Both numbers must be read, which passes over every other kind of log line.
        if (std::sscanf(text.c_str(), "MainQuestion %d= %d", &i, &r) == 2) {
            if (i == 0) orders->emplace_back();
            orders->back().push_back(r);
            ++lines;
        }
    }
    return lines;
}

}  // namespace

TEST(MainMenu, LaunchShowsTheMenuWithItsButtonsComingIn)
{
    // One dump before the play button starts to move and one after the entrances are over.
    const HeadlessRun run = runHeadless("0.5 dump\n1.3 dump\n", {"--until", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.of("scene").at(0)["name"], "MainScreen");
    EXPECT_EQ(run.of("transition").size(), 0u) << "the first scene shows at once";
    const auto playEarly = withImage(run.dump(0), "MS_play.png");
    const auto playRest = withImage(run.dump(1), "MS_play.png");
    ASSERT_EQ(playEarly.size(), 1u);
    EXPECT_EQ(playEarly[0]["x"], 1440) << "still off screen before 0.6 s";
    EXPECT_NEAR(playRest[0]["x"].get<double>(), 940, 0.01);
    EXPECT_NEAR(withImage(run.dump(1), "MS_SoundOn.png").at(0)["x"].get<double>(), 1076, 0.01);
    bool notice = false;
    // The label of the language switch in an English menu; one node showing it is enough.
    for (const auto& n : run.dump(1)) notice |= n.value("text", "") == "हिन्दी में खेलें";
    EXPECT_TRUE(notice);
}

TEST(MainMenu, TapWhereThePlayButtonWillRestDoesNothingDuringItsEntrance)
{
    // The first tap comes before the button moves and the second 0.02 s after it starts, when it
    // is still far from x 940. A tap must hit the button where it is, not where it will be.
    const HeadlessRun run = runHeadless("0.3 tap 940 355\n0.62 tap 940 355\n", {"--until", "4"});
    EXPECT_TRUE(run.timesOf("sound", "file", "TapSound.mp3").empty());
    EXPECT_EQ(run.of("transition").size(), 0u);
}

// In every wobble cycle the play button is at scale 0 for one frame (2.9 s,
// 5.7 s, ...): a tap even on its very centre then is no tap on it; one
// frame later, grown to a small box round the centre, it takes the tap.
class MainMenuPlayAtScaleZero : public testing::TestWithParam<double> {};

TEST_P(MainMenuPlayAtScaleZero, IsNotHitOnItsCentreButIsOneFrameLater)
{
    // For 2.9 the script dumps and taps at 2.900000 and taps again at 2.916666. The dump shares
    // its time with the first tap, so it shows the very state that tap met.
    const double zero = GetParam();
    const double next = zero + 1.0 / 60;
    char lines[160];
    // Six decimals, rounded down, land on the frame meant.
    std::snprintf(lines, sizeof lines, "%.6f dump\n%.6f tap 940 355\n%.6f tap 940 355\n", zero, zero, next - 5e-7);
    const HeadlessRun run = runHeadless(lines, {"--until", std::to_string(zero + 1)});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto button = withImage(run.dump(0), "MS_play.png");
    ASSERT_EQ(button.size(), 1u);
    // Without this check a tap that missed for some other reason would look like a pass.
    EXPECT_EQ(button[0]["scale"], json::array({0.0, 0.0})) << "the tap is not on the zero-scale frame";
    const auto taps = run.timesOf("sound", "file", "TapSound.mp3");
    ASSERT_EQ(taps.size(), 1u) << "only the tap one frame later is on the button";
    // The tolerance is far below the 0.0167 s between frames, so it tells which of the two taps
    // made the sound.
    EXPECT_NEAR(taps[0], next, 1e-3);
    const auto transitions = run.of("transition");
    ASSERT_EQ(transitions.size(), 1u);
    // The scene change follows the accepted tap by 0.4 s: for 2.9 that is about 3.317 s.
    EXPECT_NEAR(transitions[0]["t"].get<double>(), next + 0.4, 0.02);
}

// The second value is one wobble cycle of 2.8 s after the first.
INSTANTIATE_TEST_SUITE_P(WobbleCycles, MainMenuPlayAtScaleZero, testing::Values(2.9, 5.7));

TEST(MainMenu, PlayGoesThroughTheLoadingScreenToAFreshGameEveryTime)
{
    // Play, quit on question 1, home, and play again: two banks, two orders.
    const HeadlessRun run = runHeadless(
        "1.5 tap 940 355\n11.5 tap 93 588\n13 tap 383 196\n15 tap 568 196\n21 tap 940 355\n30 end\n",
        {"--until", "40", "--arc4random", "17"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> scenes;
    for (const auto& s : run.of("scene")) scenes.push_back(s["name"]);
    // Loading begins at about 1.9 s and the game at 4.4 s. The tap at 15 s starts loading at 15.4
    // s, and the menu is back at 17.9 s, so its play button is at rest when it is tapped at 21 s.
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen", "Playarea", "LoadingScreen",
                                                "MainScreen", "LoadingScreen", "Playarea"}));
    // Play: 0.4 s, then a 1.0 s fade; the loading screen leaves 2.5 s after entry with a 1.0 s fade.
    const auto transitions = run.of("transition");
    ASSERT_GE(transitions.size(), 3u);
    EXPECT_NEAR(transitions[0]["t"].get<double>(), 1.9, 0.02);
    EXPECT_EQ(transitions[0]["duration"], 1.0);
    // Both transitions are timed by their start, so the length of the fades does not enter the
    // difference.
    EXPECT_NEAR(transitions[1]["t"].get<double>() - transitions[0]["t"].get<double>(), 2.5, 0.02);
    std::vector<std::vector<int>> orders;
    // The total over both banks; the split into two orders is checked next.
    EXPECT_EQ(bankOrders(run, &orders), 860);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_NE(orders[0], orders[1]) << "the second bank continues the shared generator";
}

TEST(MainMenu, SoundToggleDebouncesAndItsStateSurvivesAReturnToTheMenu)
{
    const HeadlessRun run = runHeadless(
        "1.5 tap 1076 580\n1.7 tap 1076 580\n2.2 tap 1076 580\n2.8 tap 1076 580\n"
        "3.5 tap 940 355\n13.5 tap 93 588\n15 tap 383 196\n17 tap 568 196\n23 dump\n",
        {"--until", "25"});
    std::vector<std::pair<double, double>> volumes;
    // Each toggle gives two events, effects first and then music. Switching off reads (0,1), (0,0)
    // and switching on (1,0), (1,1), so three toggles make six pairs.
    for (const auto& v : run.of("volume")) volumes.emplace_back(v["effects"], v["music"]);
    // 1.5 off, 1.7 ignored (within 0.4 s), 2.2 on, 2.8 off.
    EXPECT_EQ(volumes, (std::vector<std::pair<double, double>>{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    // The dump at 23 s is of the second menu, which came up at about 19.9 s: home tapped at 17 s,
    // 0.4 s of delay, then 2.5 s of loading.
    const auto menu = run.dump(0);
    EXPECT_EQ(withImage(menu, "MS_SoundOff.png").size(), 1u) << "the new menu shows sound off";
    EXPECT_TRUE(withImage(menu, "MS_SoundOn.png").empty());
    // Effects still start, silently.
    EXPECT_FALSE(run.timesOf("sound", "file", "StartSOund.MP3").empty());
}

// A press on the sound button while it slides in (0.9 s to 1.2 s) toggles the
// sound and pulses the button, but the entrance goes on: the button comes to
// rest where it would have and wobbles as if nobody had touched it.
struct SlidingTap {
    double t;
    double x;  // on the button at that moment
};
class MainMenuSoundButtonSlidingIn : public testing::TestWithParam<SlidingTap> {};

TEST_P(MainMenuSoundButtonSlidingIn, StillArrivesAndWobbles)
{
    const auto [t, x] = GetParam();
    char lines[160];
    // The dump stands before the tap of the same time, so it still shows the button with its
    // sound-on image, in the place where the tap finds it.
    std::snprintf(lines, sizeof lines, "%.3f dump\n%.3f tap %.0f 580\n1.3 dump\n2.5 dump\n", t, t, x);
    const HeadlessRun run = runHeadless(lines, {"--until", "3"});
    // The control run without a tap. Its only dump is taken at 2.5 s, like the third one of the
    // touched run.
    const HeadlessRun untouched = runHeadless("2.5 dump\n", {"--until", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.timesOf("sound", "file", "TapSound.mp3").size(), 1u) << "the tap hit the button";
    // One toggle, counted as its two events for effects and music.
    ASSERT_EQ(run.of("volume").size(), 2u) << "and switched the sound off";
    const json caught = withImage(run.dump(0), "MS_SoundOn.png").at(0);
    // Makes sure the tap was not made on a button already at rest, which would prove nothing about
    // the entrance.
    EXPECT_GT(std::abs(caught["x"].get<double>() - 1076), 5) << "caught on its way in";

    const auto settled = withImage(run.dump(1), "MS_SoundOff.png");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NEAR(settled[0]["x"].get<double>(), 1076, 0.01);
    EXPECT_NEAR(settled[0]["y"].get<double>(), 580, 0.01);
    EXPECT_GT(settled[0]["scale"][0].get<double>(), 1.0) << "the press pulses";

    const json later = withImage(run.dump(2), "MS_SoundOff.png").at(0);
    // The images differ because the sound is off in one run only, so just place, rotation and
    // scale are compared.
    const json expected = withImage(untouched.dump(0), "MS_SoundOn.png").at(0);
    // Exact equality, not nearness: the press must leave no trace at all in the motion.
    EXPECT_EQ(later["x"], expected["x"]);
    EXPECT_EQ(later["y"], expected["y"]);
    EXPECT_EQ(later["rotation"], expected["rotation"]) << "the wobble goes on";
    // The button is really tilted at 2.5 s, so the equality above does not merely compare two
    // buttons standing still.
    EXPECT_LT(later["rotation"].get<double>(), -1);
    EXPECT_EQ(later["scale"], expected["scale"]);
}

INSTANTIATE_TEST_SUITE_P(Entrance, MainMenuSoundButtonSlidingIn,
                         testing::Values(SlidingTap{1.0, 1095}, SlidingTap{1.05, 1035}, SlidingTap{1.15, 1060}),
                         [](const testing::TestParamInfo<SlidingTap>& tap) {
                             // Test names may hold no dot, so the time is given in milliseconds.
                             // Adding 0.5 before the cut rounds it, so 1.15 gives "at_1150ms" even
                             // if the product falls just below 1150.
                             return "at_" + std::to_string(static_cast<int>(tap.param.t * 1000 + 0.5)) + "ms";
                         });

TEST(MainMenu, BackKeyAsksToLeaveAndOnlyYesEndsTheApp)
{
    // The tap on play after the refusal shows that the menu still takes input.
    const HeadlessRun no = runHeadless("1.5 key back\n2 dialog decline\n3 tap 940 355\n", {"--until", "6"});
    ASSERT_EQ(no.of("dialog").size(), 1u);
    const json d = no.of("dialog")[0];
    EXPECT_EQ(d["title"], "Alert");
    EXPECT_EQ(d["message"], "Are you sure you want exit?");
    EXPECT_EQ(d["buttons"], json::array({"NO", "YES"}));
    EXPECT_TRUE(no.of("exit").empty());
    EXPECT_EQ(no.timesOf("scene", "name", "LoadingScreen").size(), 1u) << "the menu goes on as it was";

    // The second back key comes while the first dialog is unanswered. One confirmation is enough
    // to end the app.
    const HeadlessRun yes = runHeadless("1.5 key back\n1.6 key back\n2 dialog confirm\n5 dump\n", {"--until", "6"});
    EXPECT_EQ(yes.of("dialog").size(), 2u) << "each back key asks again";
    ASSERT_EQ(yes.of("exit").size(), 1u);
    // The tolerance allows no frame of delay: the app ends at the moment of the answer.
    EXPECT_NEAR(yes.of("exit")[0]["t"].get<double>(), 2.0, 1e-9);
    EXPECT_TRUE(yes.of("dump").empty()) << "nothing runs after the app has ended";
    EXPECT_EQ(yes.exitCode, 0);
}

// Play tapped at 2 s brings the loading screen at about 2.4 s and the game at 4.9 s, so the answer
// at 8 s arrives two scenes after the menu that asked.
TEST(MainMenu, ExitDialogAnsweredAfterTheMenuIsGoneIsStillSafe)
{
    // The dialog stays open while the player goes on into a game.
    const HeadlessRun no = runHeadless("1.5 key back\n2 tap 940 355\n8 dialog decline\n", {"--until", "10"});
    EXPECT_EQ(no.exitCode, 0) << no.stderrText;
    EXPECT_TRUE(no.of("exit").empty());
    const HeadlessRun yes = runHeadless("1.5 key back\n2 tap 940 355\n8 dialog confirm\n", {"--until", "10"});
    EXPECT_EQ(yes.exitCode, 0) << yes.stderrText;
    // The answer still counts: yes ends the app once, even from within the game.
    EXPECT_EQ(yes.of("exit").size(), 1u);
}

TEST(LoadingScreen, TapsAndTheBackKeyChangeNeitherItsTimingNorItsDestination)
{
    const HeadlessRun calm = runHeadless("1.5 tap 940 355\n", {"--until", "8"});
    // Loading lasts from about 1.9 s to 4.4 s, and all the extra input, from 3 s to 4.3 s, falls
    // inside it.
    const HeadlessRun busy = runHeadless(
        "1.5 tap 940 355\n3 tap 568 182\n3.2 key back\n3.5 tap 10 10\n4 key back\n4.2 down 500 300\n4.3 up 600 300\n",
        {"--until", "8"});
    // Both runs are held to the same fixed times, measured from the entry into the loading screen.
    for (const HeadlessRun* run : {&calm, &busy}) {
        const auto ads = run->timesOf("java", "method", "displayInterstitial");
        ASSERT_EQ(ads.size(), 1u) << "one full-screen advertisement per visit";
        const double entered = first(run->timesOf("scene", "name", "LoadingScreen"));
        EXPECT_NEAR(ads[0] - entered, 1.5, 0.02);
        EXPECT_NEAR(first(run->timesOf("scene", "name", "Playarea")) - entered, 2.5, 0.02);
        // The back key opens the exit dialog on the menu but must not do so here.
        EXPECT_TRUE(run->of("dialog").empty());
    }
}

TEST(LoadingScreen, FromTheEndOfAGameItLeadsBackToTheMenuWithItsOwnAdvertisement)
{
    const HeadlessRun run = runHeadless("1.5 tap 940 355\n11.5 tap 93 588\n13 tap 383 196\n15 tap 568 196\n",
                                        {"--until", "22"});
    // One for the way into the game and one for the way back.
    EXPECT_EQ(run.timesOf("java", "method", "displayInterstitial").size(), 2u);
    const auto loading = run.timesOf("scene", "name", "LoadingScreen");
    const auto menus = run.timesOf("scene", "name", "MainScreen");
    ASSERT_EQ(loading.size(), 2u);
    // The menu of the launch and the one after the game.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_NEAR(menus[1] - loading[1], 2.5, 0.02);
    EXPECT_NEAR(loading[1] - 15.4, 0.0, 0.02) << "home: 0.4 s, then the fade begins";
}
