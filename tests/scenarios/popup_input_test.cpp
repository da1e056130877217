// What the three popups of the play screen (audience poll, phone a friend,
// quit) do with input that is not a press of their own buttons: taps beside
// them, the back key, a second tap while closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/scenarios/PopupScript.h"

using namespace popups;

namespace {

struct PopupCase {
    const char* cls;        // the popup's class, as the trace names it
    Point opener;           // the play-screen button that opens it
    double openDelay;       // from that tap to the popup
    double liveAfter;       // from opening until its closing button answers
    Point closeButton;      // the button that closes it and resumes the countdown
};

void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.cls; }

const PopupCase kPopups[] = {
    {"AudiencePoll", kAudiencePollButton, 0.4, 5.4, {568, 160}},
    {"PhoneOnFriend", kPhoneAFriendButton, 0.4, 0.1, {568, 339}},
    {"ExitPopup", kQuitButton, 0.0, 0.7, {750, 196}},  // No
};

// Play-screen targets that lie beside every popup's buttons.
const Point kBeside[] = {
    {1000, 241},  // option B
    {1000, 154},  // option D
    {281, 241},   // option A
    {638, 451},   // 50:50
    {93, 588},    // quit
    {1079, 457},  // prize list
};

class PopupInput : public ::testing::TestWithParam<PopupCase> {
protected:
    const double useAt = firstTouchesOnAt() + 0.2;
    double openAt() const { return useAt + GetParam().openDelay; }
    Script opened() const
    {
        Script s = enterGame();
        s.tap(useAt, GetParam().opener);
        return s;
    }
    HeadlessRun run(const Script& s, double until) const
    {
        return runHeadless(s.text(), {"--until", std::to_string(until), "--arc4random", "3,30"});
    }
};

TEST_P(PopupInput, TapsBesideItsButtonsReachNothingBelow)
{
    const PopupCase& c = GetParam();
    Script s = opened();
    double t = openAt() + 0.7;
    for (const Point& p : kBeside) {
        s.tap(t, p);
        t += 0.1;
    }
    const double closeAt = openAt() + std::max(c.liveAfter, 1.5);
    s.tap(closeAt, c.closeButton);
    s.dump(closeAt + 0.6);
    HeadlessRun r = run(s, closeAt + 2);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto open = addedAt(r, c.cls);
    ASSERT_TRUE(open) << c.cls << " never opened";

    for (std::size_t i = 0; i < std::size(kBeside); ++i) {
        auto at = inputAt(r, "tap", 2 + i);
        ASSERT_TRUE(at);
        EXPECT_TRUE(timesBetween(r, "sound", "file", "TapSound.mp3", *at, *at + 0.05).empty())
            << "the tap at (" << kBeside[i].x << ", " << kBeside[i].y << ") pressed something";
    }
    EXPECT_TRUE(logsStarting(r, "Ans Right").empty() && logsStarting(r, "wrong Ans").empty())
        << "an option was answered through the popup";
    EXPECT_FALSE(addedAt(r, "PrizeList", *open + 0.05)) << "the prize list opened through the popup";
    EXPECT_EQ(r.timesOf("added", "class", "ExitPopup").size(), std::string(c.cls) == "ExitPopup" ? 1u : 0u)
        << "the quit button was pressed through the popup";
    EXPECT_TRUE(r.timesOf("added", "class", "WrongAns").empty());
    auto removed = removedAt(r, c.cls);
    ASSERT_TRUE(removed) << "the popup did not close on its own button";
    EXPECT_GT(*removed, closeAt) << "a tap beside the buttons closed the popup";

    const json after = dumpAt(r, 0);
    for (const auto& frame : nodesWhere(after, "Playarea", "sprite")) {
        const std::string image = frame.value("image", "");
        if (image.rfind("PA_AnsBox_", 0) == 0) {
            EXPECT_EQ(image, "PA_AnsBox_Blue.png") << "an option was locked";
        }
    }
    auto fifty = nodesWhere(after, "Playarea", "sprite", "image", "PA_LifeLine_3.png");
    ASSERT_EQ(fifty.size(), 1u);
    EXPECT_EQ(fifty[0]["opacity"], 255) << "the 50:50 was used through the popup";
}

TEST_P(PopupInput, TheBackKeyDoesNothing)
{
    const PopupCase& c = GetParam();
    Script s = opened();
    // Before and after the popup's key listener comes on (1.0 s).
    s.backKey(openAt() + 0.3);
    s.backKey(openAt() + 1.5);
    s.dump(openAt() + 2.0);
    const double closeAt = openAt() + std::max(c.liveAfter, 2.5);
    s.tap(closeAt, c.closeButton);
    HeadlessRun r = run(s, closeAt + 2);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto open = addedAt(r, c.cls);
    ASSERT_TRUE(open) << c.cls << " never opened";

    EXPECT_TRUE(hasLayer(dumpAt(r, 0), c.cls)) << "the back key closed the popup";
    EXPECT_TRUE(r.of("dialog").empty()) << "the back key opened a dialog";
    EXPECT_TRUE(r.of("exit").empty()) << "the back key ended the app";
    EXPECT_EQ(r.of("transition").size(), 2u) << "the back key changed the scene";  // menu -> loading -> play
    EXPECT_TRUE(timesBetween(r, "sound", "file", "TapSound.mp3", *open + 0.05, closeAt - 0.01).empty());
    auto removed = removedAt(r, c.cls);
    ASSERT_TRUE(removed) << "the popup no longer closes after the back key";
    EXPECT_NEAR(*removed, *inputAt(r, "tap", 2) + 0.4, kFrame + 1e-6);
}

TEST_P(PopupInput, TapsWhileClosingAreNotSeen)
{
    const PopupCase& c = GetParam();
    Script s = opened();
    const double closeAt = openAt() + std::max(c.liveAfter, 1.0);
    s.tap(closeAt, c.closeButton);
    s.tap(closeAt + 0.1, kOptionFrame[3]);  // the closing popup still covers the screen
    s.tap(closeAt + 0.2, c.closeButton);
    s.dump(closeAt + 0.35);
    s.dump(closeAt + 0.4 + 2.5);
    HeadlessRun r = run(s, closeAt + 4);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    EXPECT_EQ(timesBetween(r, "sound", "file", "TapSound.mp3", closeAt - 0.01, closeAt + 1).size(), 1u)
        << "the second tap was taken";
    EXPECT_EQ(r.timesOf("removed", "class", c.cls).size(), 1u);
    EXPECT_TRUE(logsStarting(r, "Ans Right").empty() && logsStarting(r, "wrong Ans").empty())
        << "a tap on an option went through the closing popup";
    auto frozen = timerValue(dumpAt(r, 0));
    auto later = timerValue(dumpAt(r, 1));
    ASSERT_TRUE(frozen && later) << "the countdown label was not found";
    EXPECT_EQ(*later, *frozen - 3) << "the countdown should resume once: one tick at once, then one a second";
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupInput, ::testing::ValuesIn(kPopups),
                         [](const auto& p) { return std::string(p.param.cls); });

}  // namespace
