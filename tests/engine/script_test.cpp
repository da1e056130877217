// Cutting lines into runs of one script each, and keeping Hindi words whole
// when lines wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/scene/Label.h"
#include "engine/text/Fonts.h"
#include "engine/text/Script.h"
#include "engine/text/TextLayout.h"

using namespace engine;

namespace {

struct RunsCase {
    const char* name;
    std::string text;
    // Each run's text and whether it is Devanagari.
    std::vector<std::pair<std::string, bool>> runs;
};

void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class ScriptRuns : public ::testing::TestWithParam<RunsCase> {};

}  // namespace

TEST_P(ScriptRuns, CutWhereTheScriptChangesWithNeutralsJoiningTheRunBefore)
{
    const RunsCase& c = GetParam();
    std::vector<std::pair<std::string, bool>> got;
    for (const ScriptRun& r : scriptRuns(c.text)) {
        got.emplace_back(c.text.substr(r.begin, r.length), r.script == Script::Devanagari);
    }
    EXPECT_EQ(got, c.runs);
    bool deva = false;
    for (const auto& r : c.runs) deva = deva || r.second;
    EXPECT_EQ(hasDevanagari(c.text), deva);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRuns,
    ::testing::Values(
        RunsCase{"empty", "", {}},
        RunsCase{"english", "Play in English", {{"Play in English", false}}},
        RunsCase{"onlyNeutral", "₹7,00,00,000 ...", {{"₹7,00,00,000 ...", false}}},
        RunsCase{"hindi", "हिन्दी में खेलें", {{"हिन्दी में खेलें", true}}},
        RunsCase{"leadingNeutralsJoinTheFirstRun", "(₹7,00,000) जीतें", {{"(₹7,00,000) जीतें", true}}},
        RunsCase{"joinersAndDandaStayInTheWord", "क्\u200dष क्\u200cष।", {{"क्\u200dष क्\u200cष।", true}}},
        RunsCase{"optionLetter", "A: प्रश्न", {{"A: ", false}, {"प्रश्न", true}}},
        RunsCase{"latinAfterHindi", "प्रश्न 15 का DOS", {{"प्रश्न 15 का ", true}, {"DOS", false}}},
        RunsCase{"threeRuns", "AV Ty? क्रिकेट-WAVE", {{"AV Ty? ", false}, {"क्रिकेट-", true}, {"WAVE", false}}},
        RunsCase{"latin1Letters", "Café कॉफ़ी", {{"Café ", false}, {"कॉफ़ी", true}}},
        RunsCase{"brokenBytesStayInTheirRun", "क\xff\xe0\xa4", {{"क\xff\xe0\xa4", true}}}),
    [](const ::testing::TestParamInfo<RunsCase>& p) { return std::string(p.param.name); });

// The wrapper breaks only at spaces: a Hindi sentence in a narrow box wraps
// into lines of whole words (no line starts or ends inside a cluster), and a
// word wider than the box keeps a line of its own.
TEST(HindiWrap, LinesBreakOnlyBetweenWords)
{
    Assets::instance().setSearchPaths({QUIZZARO_SOURCE_ASSETS});
    const TextMetrics metrics = fontMetrics("hindifont.ttf");
    const std::string text = "अर्थव्यवस्था प्रधानमंत्री विश्वविद्यालय क्रिकेट कि हिन्दी";
    const TextLayout l = layoutText(text, 44, Size(150, 0), Overflow::None, metrics);
    std::vector<std::string> words;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t sp = text.find(' ', pos);
        if (sp == std::string::npos) sp = text.size();
        words.push_back(text.substr(pos, sp - pos));
        pos = sp + 1;
    }
    ASSERT_GE(l.lines.size(), 4u);
    std::size_t next = 0;
    for (const std::string& line : l.lines) {
        std::string rebuilt;
        while (next < words.size() && rebuilt.size() < line.size()) {
            rebuilt += (rebuilt.empty() ? "" : " ") + words[next++];
        }
        EXPECT_EQ(line, rebuilt) << "a line that is not whole words";
    }
    EXPECT_EQ(next, words.size());
    EXPECT_EQ(l.lines.front(), "अर्थव्यवस्था");
    EXPECT_GT(l.lineWidths.front(), 150.0f) << "the long word should be wider than the box, and kept whole";
    Fonts::instance().clear();
}
