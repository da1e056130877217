// The two languages: how a language tag or a desktop's environment names
// one, and the table of texts every screen takes its words from.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "hosts/desktop/DesktopJava.h"

namespace {

// Counts "{}" pairs without overlap: the search resumes two characters past each hit, so "{}{}"
// gives 2, while "{ }" and an empty text give 0.
std::size_t slots(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) ++n;
    return n;
}

// Looks at two bytes at a time, which is why the loop stops one byte early. Writing the bound as i
// + 1 < size() also keeps an empty text from wrapping around. The rupee sign starts with E2 in
// UTF-8, so a text of digits and "₹" alone does not count as Devanagari.
bool hasDevanagari(std::string_view text)
{
    // U+0900..U+097F are E0 A4 80 .. E0 A5 BF in UTF-8.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Without the casts a signed char would hold E0 as -32 and the comparison would never be
        // true.
        if (static_cast<unsigned char>(text[i]) == 0xE0 &&
            (static_cast<unsigned char>(text[i + 1]) == 0xA4 || static_cast<unsigned char>(text[i + 1]) == 0xA5)) {
            return true;
        }
    }
    return false;
}

// Sees ASCII letters only. Bytes of multi-byte UTF-8 characters are 0x80 or above and fall outside
// both ranges, so Hindi text, digits and punctuation all pass as having no Latin letter.
bool hasLatinLetter(std::string_view text)
{
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    }
    return false;
}

}  // namespace

// The part before the first separator must match as a whole, whatever its case: "HI-in" is Hindi,
// but "hin", "h" and "ahi" name nothing. "-hi" has an empty first part, so it names nothing
// either.
TEST(Language, TagsNameTheLanguageByTheirPrimarySubtag)
{
    const std::map<std::string, std::optional<Language>> cases = {
        {"hi", Language::Hindi},          {"hi-IN", Language::Hindi},     {"hi_IN", Language::Hindi},
        {"hi_IN.UTF-8", Language::Hindi}, {"hi@devanagari", Language::Hindi}, {"HI-in", Language::Hindi},
        {"en", Language::English},        {"en_GB.UTF-8", Language::English}, {"en-US", Language::English},
        {"hin", std::nullopt},            {"h", std::nullopt},            {"", std::nullopt},
        {"C", std::nullopt},              {"POSIX", std::nullopt},        {"fr_FR.UTF-8", std::nullopt},
        {"-hi", std::nullopt},            {"ahi", std::nullopt},
    };
    for (const auto& [tag, language] : cases) EXPECT_EQ(languageFromTag(tag), language) << "'" << tag << "'";
}

// A LANGUAGE list is split at its colons with the empty parts dropped, and it wins over the rest.
// If nothing is left of it, as with ":", the first non-empty value of LC_ALL, LC_MESSAGES and LANG
// is the only entry; values from several variables are not joined.
TEST(Language, TheDesktopReadsLanguageThenTheLocaleVariablesInTurn)
{
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> languages;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{{"LANG", "hi_IN.UTF-8"}}, {"hi_IN.UTF-8"}},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "hi_IN"}}, {"hi_IN"}},
        {{{"LANG", "hi_IN"}, {"LC_MESSAGES", "en_US"}, {"LC_ALL", "fr_FR"}}, {"fr_FR"}},
        {{{"LANG", "hi_IN"}, {"LC_ALL", ""}}, {"hi_IN"}},
        {{{"LANGUAGE", "fr:hi:en"}, {"LANG", "de_DE"}}, {"fr", "hi", "en"}},
        {{{"LANGUAGE", "::hi::"}}, {"hi"}},
        {{{"LANGUAGE", ":"}, {"LANG", "hi"}}, {"hi"}},
    };
    for (const Case& c : cases) {
        // Answers as getenv does: null for an unset variable, "" for one set to nothing. The
        // LC_ALL case with an empty value needs that difference.
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(languagesFromEnvironment(env), c.languages) << testing::PrintToString(c.env);
    }
}

TEST(Texts, BothLanguagesHaveEveryTextWithTheSameSlots)
{
    // The bound relies on SaidFriendSays being the last enumerator; a text added after it needs
    // the bound moved, or it goes unchecked here.
    for (int i = 0; i <= static_cast<int>(Text::SaidFriendSays); ++i) {
        const auto [english, hindi] = twins(static_cast<Text>(i));
        SCOPED_TRACE(english);
        EXPECT_STRNE(english, "");
        EXPECT_STRNE(hindi, "");
        // Callers pass one list of values whatever the language, so a twin with fewer slots would
        // lose a value and one with more would show a bare "{}".
        EXPECT_EQ(slots(english), slots(hindi)) << hindi;
        // A Hindi reader meets no English word; the switch back to English
        // and the 50:50 are the two texts that are the same to both.
        const auto text = static_cast<Text>(i);
        if (text == Text::LanguageSwitch) {
            EXPECT_TRUE(hasDevanagari(english)) << "the switch is written in the language it switches to";
            EXPECT_FALSE(hasDevanagari(hindi));
        } else if (text != Text::FiftyFifty) {
            EXPECT_TRUE(hasDevanagari(hindi)) << hindi;
            EXPECT_FALSE(hasLatinLetter(hindi)) << hindi;
        }
    }
}

TEST(Texts, SlotsAreFilledInOrderInTheLanguageInForce)
{
    setCurrentLanguage(Language::English);
    EXPECT_EQ(tr(Text::SaidQuestion, {"3", "3,000", "Which river?"}), "Question 3, for 3,000 rupees: Which river?");
    EXPECT_EQ(tr(Text::YouWon, {"10,000"}), "You Won(INR) : 10,000");
    EXPECT_EQ(tr(Text::YouWon, {}), "You Won(INR) : {}") << "a slot without a value stays as it is";
    // The value "{}" fills the only slot, and "x" must not then land in the braces just inserted;
    // the surplus value is dropped.
    EXPECT_EQ(tr(Text::YouWon, {"{}", "x"}), "You Won(INR) : {}") << "a value is never read as a slot";
    setCurrentLanguage(Language::Hindi);
    EXPECT_EQ(tr(Text::YouWon, {"7,00,00,000"}), "आपकी जीत : ₹7,00,00,000");
    EXPECT_EQ(tr(Text::SaidSecondsLeft, {"10"}), "10 सेकंड बाकी");
    // The language in force is shared by the whole process, so it is put back for the tests that
    // follow.
    setCurrentLanguage(Language::English);
}

// The Hindi name is the English one with "_hi" put before the extension, so each worded image
// needs a file under both names.
TEST(Language, WordedImagesHaveTheirHindiTwinBesideThem)
{
    setCurrentLanguage(Language::English);
    EXPECT_EQ(wordedImage("EP_Yes.png"), "EP_Yes.png");
    EXPECT_STREQ(textFont(), "commonfont.ttf");
    setCurrentLanguage(Language::Hindi);
    EXPECT_EQ(wordedImage("EP_Yes.png"), "EP_Yes_hi.png");
    EXPECT_EQ(wordedImage("MS_Live1.png"), "MS_Live1_hi.png");
    EXPECT_STREQ(textFont(), "hindifont.ttf");
    setCurrentLanguage(Language::English);
}
