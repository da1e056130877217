// The compiled-in bank: what content editors must keep true, and the play
// order's shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "game/questions/QuestionTable.h"
#include "game/questions/Shuffle.h"
#include "tests/support/Headless.h"

namespace {

// Decodes UTF-8; false for malformed text or any control character.
bool cleanUtf8(const std::string& s)
{
    // There is no step in the loop header: i moves by the length of the character just decoded, so
    // each round starts on a lead byte.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0;
        std::size_t len = 0;
        // The lead byte gives the length and the top bits. For U+2019, stored as E2 80 99, E2
        // gives 2 and length 3, and the two following bytes make it 0x80 and then 0x2019. A
        // continuation byte in this place, 80 to BF, matches no case and is malformed.
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else return false;
        // This has to come before the inner loop, which would otherwise read past the end of a
        // text cut off in the middle of a character.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses the controls below 0x20, tab and newline among them, then DEL and the range 0x80
        // to 0x9F. The no-break space, 0xA0, passes.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;
        i += len;
    }
    return true;
}

// Reduces a text to its letters and digits in lower case, so two questions that differ only in
// blanks, punctuation or capitals compare equal: "Is it ?" and "is it?" both become "isit".
std::string normalised(const char* s)
{
    std::string out;
    for (const char* p = s; *p; ++p) {
        // The character functions are undefined for negative values, which a plain char above 0x7F
        // may have.
        const auto c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    }
    return out;
}

}  // namespace

TEST(QuestionTable, HasFourHundredThirtyRowsWithTheRightAnswerCounts)
{
    const auto rows = questionTable();
    ASSERT_EQ(rows.size(), 430u);
    std::map<int, int> counts;
    for (const auto& r : rows) ++counts[r.right];
    // The four counts add up to 430, and a map with any other key would differ, so this also
    // proves that each row's right answer lies in 1 to 4.
    EXPECT_EQ(counts, (std::map<int, int>{{1, 85}, {2, 123}, {3, 113}, {4, 109}}));
}

TEST(QuestionTable, TextsFitTheirBoxesAndAreCleanUtf8)
{
    const auto rows = questionTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // The limits are in bytes and not in characters: a curly quote counts as three.
        const std::size_t q = std::strlen(r.question);
        EXPECT_TRUE(q >= 11 && q <= 152) << "row " << i << " question is " << q << " bytes";
        EXPECT_TRUE(cleanUtf8(r.question)) << "row " << i;
        for (const char* o : {r.option1, r.option2, r.option3, r.option4}) {
            const std::size_t n = std::strlen(o);
            EXPECT_TRUE(n >= 1 && n <= 42) << "row " << i << " option \"" << o << "\" is " << n << " bytes";
            EXPECT_TRUE(cleanUtf8(o)) << "row " << i << " option \"" << o << "\"";
        }
    }
}

TEST(QuestionTable, NoQuestionTwiceAndNoRowWithTwoEqualOptions)
{
    std::map<std::string, std::size_t> seen;
    const auto rows = questionTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // emplace keeps the entry already there, so on a repeat it->second is the index of the
        // earlier row, which the message names.
        const auto [it, fresh] = seen.emplace(normalised(rows[i].question), i);
        EXPECT_TRUE(fresh) << "row " << i << " repeats row " << it->second;
        // Options are compared exactly, unlike questions: two that differ in one capital or one
        // blank count as different.
        const std::set<std::string> options = {rows[i].option1, rows[i].option2, rows[i].option3, rows[i].option4};
        EXPECT_EQ(options.size(), 4u) << "row " << i;
    }
}

TEST(QuestionTable, SampleRowsStandAtTheirIndicesBlanksIncluded)
{
    struct Sample {
        std::size_t index;
        const char* q;
        const char* o[4];
        int right;
    };
    // Blanks at the end of a text are part of the expected value, as EXPECT_STREQ compares every
    // character. The last number counts options from 1, so the 2 of row 0 means "Nile".
    const Sample samples[] = {
        {0, "Which is the longest river on the earth? ", {"Amazon", "Nile", "Yangtze", "mississippi"}, 2},
        {2, "Identify the device through which data and instructions are entered into a computer ",
         {"Software", "Output device", "Input device", "Memory"}, 3},
        {100, "Which of these birds has the largest eyes?", {"Hawk", "Penguin", "Vulture", "Ostrich"}, 4},
        {150, "Which continent is the tiger native to ?", {"Asia", "Australia", "Africa", "America"}, 1},
        {312, "What is the means of RAM in reference of computer?",
         {"Recent And Ancient Memor", "Random Access memory", "Read Access Memory", "Recall All memory"}, 2},
        {428, "The letters, 'DOS' stand for...",
         {"Data Out System ", "Disk Out System ", "Disk Operating System ", "Data Operating System"}, 3},
    };
    const auto rows = questionTable();
    for (const auto& s : samples) {
        const auto& r = rows[s.index];
        EXPECT_STREQ(r.question, s.q) << "row " << s.index;
        EXPECT_STREQ(r.option1, s.o[0]) << "row " << s.index;
        EXPECT_STREQ(r.option2, s.o[1]) << "row " << s.index;
        EXPECT_STREQ(r.option3, s.o[2]) << "row " << s.index;
        EXPECT_STREQ(r.option4, s.o[3]) << "row " << s.index;
        EXPECT_EQ(r.right, s.right) << "row " << s.index;
    }
}

TEST(Shuffle, OurMersenneTwisterIsTheStandardOneBitForBit)
{
    for (std::uint32_t seed : {5489u, 0u, 1u, 0xdeadbeefu}) {
        std::mt19937 standard(seed);
        Mt19937 ours(seed);
        // 200,000 draws take the generator through its 624-word state some 320 times, so the
        // refill is tested as well as the seeding.
        for (int i = 0; i < 200000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << ", draw " << i;
    }
    // The shuffle's inlined draw is the standard distribution's, draw for
    // draw, rejections included (large bounds reject often).
    std::mt19937 standard;
    // Both generators run on through all the bounds without a new seed. If one took a different
    // number of draws for some value, the two would be out of step from there on.
    Mt19937 ours;
    for (std::uint32_t bound : {1u, 2u, 3u, 7u, 429u, 430u, 65537u, 0x80000001u, 0xfffffffeu}) {
        for (int i = 0; i < 20000; ++i) {
            // The distribution includes its upper end and uniformBelow's bound is exclusive, hence
            // bound - 1. For 0x80000001 just one whole multiple fits into 2^32, so nearly half of
            // the raw draws are rejected.
            std::uniform_int_distribution<std::size_t> d(0, bound - 1);
            ASSERT_EQ(uniformBelow(ours, bound), d(standard)) << "bound " << bound << ", draw " << i;
        }
    }
}

TEST(Shuffle, PassDrawsOncePerPositionFromTheSharedGenerator)
{
    // Reference pass written out from its definition, on its own generator.
    std::mt19937 reference;
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    // For 20 elements k runs from 0 to 18, which makes 19 draws, and k + j never exceeds 19.
    // Writing k + 1 < size, not k < size - 1, avoids unsigned wraparound for an empty list.
    for (std::size_t k = 0; k + 1 < expected.size(); ++k) {
        std::uniform_int_distribution<std::size_t> d(0, expected.size() - 1 - k);
        const std::size_t j = d(reference);
        if (j != 0) std::swap(expected[k], expected[k + j]);
    }
    // Other tests in this program also advance the shared generator, so it must be reset to match
    // the freshly built reference.
    sharedShuffleGenerator().seed(Mt19937::default_seed);
    std::vector<int> v(20);
    std::iota(v.begin(), v.end(), 0);
    shufflePass(v);
    EXPECT_EQ(v, expected);
    // The generator moved on by exactly n - 1 draws' worth: the next pass differs.
    std::vector<int> w(20);
    std::iota(w.begin(), w.end(), 0);
    shufflePass(w);
    EXPECT_NE(w, expected);
}

namespace {

// The play order a driver run logs for its first bank, and how many banks it built.
std::vector<int> firstPlayOrder(const HeadlessRun& run, int* banks = nullptr)
{
    std::vector<int> order;
    int lines = 0;
    for (const auto& text : run.logs()) {
        int i = 0, r = 0;
        if (std::sscanf(text.c_str(), "MainQuestion %d= %d", &i, &r) == 2) {
            // Only the first bank's rows are kept, but the index is checked on every line. As
            // lines has already been raised, the 431st line must carry index 0 again.
            if (lines++ < 430) order.push_back(r);
            EXPECT_EQ(i, (lines - 1) % 430);
        }
    }
    // Integer division, so a bank logged only in part is not counted.
    if (banks) *banks = lines / 430;
    return order;
}

// Launch, tap play when it has come to rest, reach the play screen.
const char* kToPlay = "1.5 tap 940 355\n";

}  // namespace

TEST(QuestionBank, EachBankLogsItsWholePlayOrderAsAPermutation)
{
    const HeadlessRun run = runHeadless(kToPlay, {"--until", "8", "--arc4random", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    int banks = 0;
    std::vector<int> order = firstPlayOrder(run, &banks);
    EXPECT_EQ(banks, 1);
    ASSERT_EQ(order.size(), 430u);
    // Once sorted, a permutation equals 0 to 429 exactly; a row played twice or left out would
    // show as a difference.
    std::sort(order.begin(), order.end());
    std::vector<int> all(430);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
}

TEST(QuestionBank, EqualDrawsModulo91GiveEqualFirstOrdersAcrossProcesses)
{
    // r mod 91: 5 and 96 and 5 + 91 * 1000 all give 16 passes; 6 gives 17.
    const auto order = [](const char* r) {
        return firstPlayOrder(runHeadless(kToPlay, {"--until", "8", "--arc4random", r}));
    };
    const auto a = order("5");
    EXPECT_EQ(a, order("96"));
    EXPECT_EQ(a, order("91005"));
    EXPECT_NE(a, order("6"));
}

TEST(QuestionBank, PassCountRunsFrom11To101)
{
    // r mod 91 = 0 gives 11 passes and 90 gives 101: compare with the pass
    // applied that many times to the identity.
    for (const auto& [r, passes] : std::vector<std::pair<const char*, int>>{{"0", 11}, {"90", 101}, {"181", 101}}) {
        // Reset for each case, since the passes of the case before have moved the generator on.
        sharedShuffleGenerator().seed(Mt19937::default_seed);
        std::vector<int> expected(430);
        std::iota(expected.begin(), expected.end(), 0);
        for (int i = 0; i < passes; ++i) shufflePass(expected);
        EXPECT_EQ(firstPlayOrder(runHeadless(kToPlay, {"--until", "8", "--arc4random", r})), expected) << "r = " << r;
    }
}

TEST(Shuffle, PassesLeaveTheGeneratorWhereOneDrawPerCallWould)
{
    // The pass as written from its definition, on the standard generator
    // and distribution, for lengths that need several blocks and 50:50-sized
    // lists, with draws near the top of the range (rejections) included.
    std::mt19937 reference;
    sharedShuffleGenerator().seed(Mt19937::default_seed);
    // Neither generator is reset between lengths, so a miscounted draw in one list spoils the
    // next. A pass over 1500 elements needs 1499 draws or more, over twice the generator's
    // 624-word state.
    for (std::size_t n : {430u, 3u, 1500u, 2u, 430u, 700u}) {
        std::vector<int> expected(n), got(n);
        std::iota(expected.begin(), expected.end(), 0);
        std::iota(got.begin(), got.end(), 0);
        // Both lists carry over from pass to pass, so each pass shuffles the result of the one
        // before.
        for (int pass = 0; pass < 5; ++pass) {
            for (std::size_t k = 0; k + 1 < n; ++k) {
                std::uniform_int_distribution<std::size_t> d(0, n - 1 - k);
                const std::size_t j = d(reference);
                if (j != 0) std::swap(expected[k], expected[k + j]);
            }
            shufflePass(got);
            ASSERT_EQ(got, expected) << "length " << n << ", pass " << pass;
        }
    }
    // Equal lists do not prove equal generator states. A pass that fetched numbers ahead and
    // dropped the unused ones would be caught by this draw.
    EXPECT_EQ(sharedShuffleGenerator()(), reference()) << "the next draw after all passes";
}
