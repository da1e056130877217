// What a player listening through a screen reader hears, played in-process
// through the focus alone: each screen's arrival, the question with its
// options, a lifeline's popup, the 50:50, the option locked in, right with
// the prize, the countdown's last stretch and the end of the game with the
// amount won.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/platform/Announce.h"
#include "game/frame/Texts.h"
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
        cfg.language = language();
        startSession(cfg, std::make_unique<StandInJava>(std::set<std::string, std::less<>>{}));
    }
    // The language of the session ("hi"); none: the game's own choice.
    [[nodiscard]] virtual std::optional<std::string> language() const { return std::nullopt; }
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

// The game in Hindi: what it says around the bank's own texts is Hindi too.
class AnnouncementsInHindi : public Announcements {
protected:
    [[nodiscard]] std::optional<std::string> language() const override { return "hi"; }
    // Devanagari, and no Latin letter.
    static bool inHindiOnly(std::string_view text)
    {
        bool devanagari = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
            // U+0900..U+097F are E0 A4 80 .. E0 A5 BF in UTF-8.
            if (c == 0xE0 && i + 1 < text.size() &&
                (static_cast<unsigned char>(text[i + 1]) == 0xA4 || static_cast<unsigned char>(text[i + 1]) == 0xA5)) {
                devanagari = true;
            }
        }
        return devanagari;
    }
};

TEST_F(AnnouncementsInHindi, TheScreensArrivalsAndTheFiftyFiftyAreSaidInHindi)
{
    FocusNavigator& focus = Director::instance().focus();
    ASSERT_TRUE(runUntil([&] { return target(tr(Text::Play)) != nullptr; }, 5));
    ASSERT_TRUE(focus.activate(target(tr(Text::Play))));
    ASSERT_TRUE(runUntil([&] { return target("A: ") != nullptr; }, 15));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(inHindiOnly(heard[0])) << "the main menu: " << heard[0];
    EXPECT_TRUE(inHindiOnly(heard[1])) << "the loading screen: " << heard[1];

    heard.clear();
    ASSERT_TRUE(focus.activate(target(tr(Text::FiftyFifty))));
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }, 2));
    // Less the two options it names (a letter and a text of the bank).
    std::string said = heard[0];
    const Playarea* play = playScreen();
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string option = std::string(1, static_cast<char>('A' + i)) + ": " + play->ansText[i]->getString();
        if (const auto at = said.find(option); at != std::string::npos) said.erase(at, option.size());
    }
    EXPECT_TRUE(inHindiOnly(said)) << heard[0];
}

TEST_F(Announcements, NobodyListeningMeansNothingIsSaid)
{
    setAnnouncer(nullptr);
    heard.clear();
    EXPECT_FALSE(hasAnnouncer());
    announce("anything");
    EXPECT_TRUE(heard.empty());
}
