// What a player listening through a screen reader hears, played in-process
// through the focus alone: each screen's arrival, the question with its
// options, a lifeline's popup, the 50:50, the option locked in, right with
// the prize, the countdown's last stretch and the end of the game with the
// amount won.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/platform/Announce.h"
#include "game/play/Playarea.h"
#include "hosts/Session.h"
#include "hosts/StandInJava.h"

using namespace engine;

namespace {

class Announcements : public testing::Test {
protected:
    void SetUp() override
    {
        setAnnouncer([this](std::string_view text) { heard.emplace_back(text); });
        SessionConfig cfg;
        cfg.assetFolders = defaultAssetFolders();
        cfg.arc4random = {7};
        cfg.quiet = true;
        startSession(cfg, std::make_unique<StandInJava>(std::set<std::string, std::less<>>{}));
    }
    void TearDown() override
    {
        endSession();
        setAnnouncer(nullptr);
    }

    // Runs frames until `done` holds, at most `seconds` of game time.
    bool runUntil(const std::function<bool()>& done, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Director::instance().update(1.0 / 60.0);
        }
        return done();
    }
    bool heardStartingWith(const std::string& prefix) const
    {
        for (const auto& h : heard) {
            if (h.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // The target whose name starts with `prefix`, when a key could reach it now.
    const Node* target(const std::string& prefix) const
    {
        for (const auto& t : Director::instance().focus().targets()) {
            if (t.name.rfind(prefix, 0) == 0) return t.node;
        }
        return nullptr;
    }
    static Playarea* playScreen()
    {
        Scene* s = Director::instance().getRunningScene();
        for (const auto& c : s ? s->getChildren() : std::vector<RefPtr<Node>>{}) {
            if (auto* p = dynamic_cast<Playarea*>(c.get())) return p;
        }
        return nullptr;
    }

    std::vector<std::string> heard;
};

}  // namespace

TEST_F(Announcements, AListeningPlayerHearsTheGameAsItGoes)
{
    FocusNavigator& focus = Director::instance().focus();
    ASSERT_TRUE(runUntil([&] { return target("Play") != nullptr; }, 5));
    EXPECT_EQ(heard, std::vector<std::string>{"Main menu"});
    ASSERT_TRUE(focus.activate(target("Play")));
    ASSERT_TRUE(runUntil([&] { return target("A: ") != nullptr; }, 15)) << "the first question never took a tap";
    // Each screen's arrival, once.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1], "Loading");
    EXPECT_EQ(heard[2].rfind("Question 1, for 1,000 rupees: ", 0), 0u) << heard[2];
    const std::string question = heard.back();
    Playarea* play = playScreen();
    ASSERT_NE(play, nullptr);
    const int right = play->getFinalAns();
    for (int i = 0; i < 4; ++i) {
        const std::string option = std::string(1, static_cast<char>('A' + i)) + ": " + play->ansText[static_cast<std::size_t>(i)]->getString() + ".";
        EXPECT_NE(question.find(option), std::string::npos) << question;
    }

    // The audience poll, opened and closed through the focus.
    heard.clear();
    ASSERT_TRUE(focus.activate(target("Audience poll")));
    ASSERT_TRUE(runUntil([&] { return target("Close") != nullptr; }, 10));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].rfind("Audience poll: A ", 0), 0u) << heard[0];
    EXPECT_NE(heard[0].find(" D "), std::string::npos) << heard[0];
    ASSERT_TRUE(focus.activate(target("Close")));
    ASSERT_TRUE(runUntil([&] { return target("A: ") != nullptr; }, 5));

    // The 50:50: the two options it leaves, one of them the right one.
    heard.clear();
    ASSERT_TRUE(focus.activate(target("50:50")));
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }, 2));
    std::vector<std::string> left;
    for (std::size_t i = 0; i < 4; ++i) {
        if (play->ansText[i]->getOpacity() == 0) continue;
        left.push_back(std::string(1, static_cast<char>('A' + i)) + ": " + play->ansText[i]->getString());
    }
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(heard, std::vector<std::string>{"50:50: two wrong answers are gone; left are " + left[0] + " and " +
                                               left[1] + "."});

    // The right option by its key.
    const std::string rightOption =
        std::string(1, static_cast<char>('A' + right)) + ": " + play->ansText[static_cast<std::size_t>(right)]->getString();
    EXPECT_TRUE(left[0] == rightOption || left[1] == rightOption) << heard[0];
    ASSERT_TRUE(runUntil([&] { return target(rightOption) != nullptr; }, 2));
    heard.clear();
    ASSERT_TRUE(focus.pickShortcut(static_cast<char>('1' + right)));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], "Locked in: " + rightOption);
    ASSERT_TRUE(runUntil([&] { return heard.size() >= 2; }, 5));
    EXPECT_EQ(heard[1], "Right answer! You have won 1,000 rupees.");

    // The second question, left to run out.
    ASSERT_TRUE(runUntil([&] { return heardStartingWith("Question 2, for 2,000 rupees: "); }, 10));
    heard.clear();
    ASSERT_TRUE(runUntil([&] { return heardStartingWith("Oops!"); }, 75));
    const std::string second = playScreen()->getAnsinString();
    EXPECT_EQ(heard, (std::vector<std::string>{"30 seconds left", "10 seconds left", "5 seconds left",
                                                "Oops! Time is Over. Right answer is : " + second +
                                                    " You Won(INR) : 0"}));
}

TEST_F(Announcements, NobodyListeningMeansNothingIsSaid)
{
    setAnnouncer(nullptr);
    heard.clear();
    EXPECT_FALSE(hasAnnouncer());
    announce("anything");
    EXPECT_TRUE(heard.empty());
}
