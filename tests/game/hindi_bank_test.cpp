// The Hindi bank beside the English one: row for row the same questions with
// their right option in the same place, written as the glossary decides,
// and shown in their boxes no smaller than English text ever is.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/scene/Label.h"
#include "engine/text/Fonts.h"
#include "game/frame/Language.h"
#include "game/play/Playarea.h"
#include "game/questions/QuestionTable.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(QUIZZARO_TEST_DIR).parent_path();

struct Glossary {
    std::map<int, std::set<std::string>> latin;  // row (1-based) -> Latin tokens it may hold
    std::set<int> replaced;                      // rows asked differently in Hindi
    std::map<std::string, std::string> spellings;  // a word's one spelling -> what it is
};

Glossary readGlossary()
{
    Glossary g;
    std::ifstream in(kRoot / "game" / "questions" / "glossary.hi.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
        if (f.size() >= 3 && f[0] == "latin") g.latin[std::stoi(f[1])].insert(f[2]);
        else if (f.size() >= 2 && f[0] == "replaced") g.replaced.insert(std::stoi(f[1]));
        else if (f.size() >= 3 && f[0] == "spell") g.spellings[f[1]] = f[2];
        else ADD_FAILURE() << "glossary line not understood: " << line;
    }
    return g;
}

std::vector<std::string> fields(const QuestionRow& r)
{
    return {r.question, r.option1, r.option2, r.option3, r.option4};
}

// Runs of ASCII digits, in order.
std::vector<std::string> digitRuns(const std::string& s)
{
    std::vector<std::string> runs;
    std::string run;
    for (char c : s + " ") {
        if (c >= '0' && c <= '9') {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    return runs;
}

// Runs of ASCII letters, in order.
std::vector<std::string> latinWords(const std::string& s)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : s + " ") {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

bool isNfc(const std::string& s)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return false;
    const bool normal = nfc->isNormalized(icu::UnicodeString::fromUTF8(s), status);
    return U_SUCCESS(status) && normal;
}

// The size a label shows the text at in its box, shrunk to fit.
int shownSize(const std::string& text, const char* font, int size, engine::Size box)
{
    return engine::layoutText(text, size, box, engine::Overflow::Shrink, engine::fontMetrics(font)).fontSize;
}

class HindiBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Assets::instance().setSearchPaths({kRoot / "assets"});
        engine::Fonts::instance().clear();
    }
    void TearDown() override { engine::Fonts::instance().clear(); }
};

}  // namespace

TEST_F(HindiBank, GoesRowForRowWithTheEnglishBank)
{
    const auto english = questionTable(Language::English);
    const auto hindi = questionTable(Language::Hindi);
    ASSERT_EQ(hindi.size(), english.size());
    const Glossary glossary = readGlossary();
    for (std::size_t i = 0; i < hindi.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        SCOPED_TRACE("row " + std::to_string(row) + ": " + hindi[i].question);
        EXPECT_EQ(hindi[i].right, english[i].right);
        const auto en = fields(english[i]);
        const auto hi = fields(hindi[i]);
        std::set<std::string> options;
        for (std::size_t f = 0; f < hi.size(); ++f) {
            EXPECT_FALSE(hi[f].empty());
            EXPECT_EQ(hi[f].find_first_not_of(' '), 0u) << "no leading blank: '" << hi[f] << "'";
            EXPECT_NE(hi[f].back(), ' ') << "no trailing blank: '" << hi[f] << "'";
            EXPECT_TRUE(isNfc(hi[f])) << hi[f];
            for (const std::string& word : latinWords(hi[f])) {
                const auto allowed = glossary.latin.find(row);
                EXPECT_TRUE(allowed != glossary.latin.end() && allowed->second.contains(word))
                    << "Latin '" << word << "' that the glossary does not allow in " << hi[f];
            }
            if (!glossary.replaced.contains(row)) {
                for (const std::string& digits : digitRuns(en[f])) {
                    EXPECT_NE(hi[f].find(digits), std::string::npos)
                        << "'" << digits << "' of '" << en[f] << "' is missing from '" << hi[f] << "'";
                }
            }
            if (f > 0) options.insert(hi[f]);
        }
        EXPECT_EQ(options.size(), 4u) << "four different options";
    }
}

TEST_F(HindiBank, EveryWordHasOneSpellingThroughout)
{
    // A word written both with and without a nukta is one word spelt two
    // ways, unless the glossary has both as different words (गज़, a yard;
    // गज, an elephant).
    const Glossary glossary = readGlossary();
    ASSERT_FALSE(glossary.spellings.empty());
    std::set<std::string> words;
    for (const QuestionRow& r : questionTable(Language::Hindi)) {
        for (const std::string& f : fields(r)) {
            std::string word;
            for (char c : f + " ") {
                // Devanagari is three bytes starting E0 A4 or E0 A5; anything else ends a word.
                if ((static_cast<unsigned char>(c) & 0x80) != 0 && c != '\xE2') {
                    word += c;
                } else if (!word.empty()) {
                    words.insert(word);
                    word.clear();
                }
            }
        }
    }
    const std::string nukta = "\xE0\xA4\xBC";
    for (const std::string& word : words) {
        std::string bare = word;
        for (std::size_t at; (at = bare.find(nukta)) != std::string::npos;) bare.erase(at, nukta.size());
        if (bare == word || !words.contains(bare)) continue;
        EXPECT_TRUE(glossary.spellings.contains(word) && glossary.spellings.contains(bare))
            << word << " and " << bare << " both stand in the bank";
    }
    for (const auto& [word, meaning] : glossary.spellings) {
        std::string bare = word;
        for (std::size_t at; (at = bare.find(nukta)) != std::string::npos;) bare.erase(at, nukta.size());
        if (bare != word && !glossary.spellings.contains(bare)) {
            EXPECT_FALSE(words.contains(bare)) << bare << " is written " << word << " (" << meaning << ")";
        }
    }
}

TEST_F(HindiBank, EveryTextIsShownNoSmallerThanEnglishTextIs)
{
    // The smallest size any English text of a box shrinks to is the floor
    // no Hindi text of that box may go below.
    struct Kind {
        const char* what;
        Playarea::TextBox (*box)();
        std::size_t first, last;  // fields of a row: 0 the question, 1..4 the options
    };
    for (const Kind& kind : {Kind{"question", &Playarea::questionTextBox, 0, 0},
                             Kind{"option", &Playarea::optionTextBox, 1, 4}}) {
        SCOPED_TRACE(kind.what);
        setCurrentLanguage(Language::English);
        const Playarea::TextBox english = kind.box();
        int floor = static_cast<int>(english.fontSize);
        for (const QuestionRow& r : questionTable(Language::English)) {
            const auto f = fields(r);
            for (std::size_t k = kind.first; k <= kind.last; ++k) {
                floor = std::min(floor, shownSize(f[k], "commonfont.ttf", static_cast<int>(english.fontSize), english.box));
            }
        }
        setCurrentLanguage(Language::Hindi);
        const Playarea::TextBox hindi = kind.box();
        setCurrentLanguage(Language::English);
        int smallest = static_cast<int>(hindi.fontSize);
        const auto rows = questionTable(Language::Hindi);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto f = fields(rows[i]);
            for (std::size_t k = kind.first; k <= kind.last; ++k) {
                const int size = shownSize(f[k], "hindifont.ttf", static_cast<int>(hindi.fontSize), hindi.box);
                smallest = std::min(smallest, size);
                EXPECT_GE(size, floor) << "row " << i + 1 << ": " << f[k];
            }
        }
        std::printf("%s: English text shrinks to %d px at the least, Hindi to %d px\n", kind.what, floor, smallest);
    }
}
