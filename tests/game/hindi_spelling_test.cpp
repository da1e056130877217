// The Hindi bank through Debian's Hindi spelling dictionary: every word it
// flags is one that was read and kept (spelling-accepted.hi.txt), so a typo
// in a later edit is caught.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/questions/QuestionTable.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(QUIZZARO_TEST_DIR).parent_path();
const fs::path kDictionary = "/usr/share/hunspell";

// The stock affix file splits words at vowel signs (क्रिकेट -> क्र): a copy
// that counts the vowel signs, virama, nukta, anusvara, visarga and
// chandrabindu as word characters.
void writeDictionary(const fs::path& dir)
{
    fs::copy_file(kDictionary / "hi_IN.dic", dir / "hi_IN.dic");
    std::ifstream in(kDictionary / "hi_IN.aff", std::ios::binary);
    std::ofstream out(dir / "hi_IN.aff", std::ios::binary);
    out << in.rdbuf() << "\nWORDCHARS \u093E\u093F\u0940\u0941\u0942\u0943\u0947\u0948\u094B\u094C\u0902\u0903"
                         "\u0901\u093C\u094D\u0945\u0949\u0962\u0963\n";
}

std::set<std::string> readWords(const fs::path& file)
{
    std::set<std::string> words;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') words.insert(line);
    }
    return words;
}

}  // namespace

TEST(HindiSpelling, EveryWordTheDictionaryFlagsWasReadAndKept)
{
    ASSERT_TRUE(fs::exists(kDictionary / "hi_IN.dic")) << "Debian's hunspell-hi is needed (tools/deps.sh installs it)";
    const fs::path dir = tempFolder();
    writeDictionary(dir);
    {
        std::ofstream text(dir / "bank.txt");
        for (const QuestionRow& r : questionTable(Language::Hindi)) {
            for (const char* f : {r.question, r.option1, r.option2, r.option3, r.option4}) text << f << "\n";
        }
    }
    const std::string command = "hunspell -d '" + (dir / "hi_IN").string() + "' -l < '" + (dir / "bank.txt").string() +
                                "' > '" + (dir / "flagged.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::set<std::string> flagged = readWords(dir / "flagged.txt");
    const std::set<std::string> accepted = readWords(kRoot / "game" / "questions" / "spelling-accepted.hi.txt");
    EXPECT_GT(flagged.size(), 100u) << "hunspell flags names at least: is the dictionary read?";
    for (const std::string& word : flagged) EXPECT_TRUE(accepted.contains(word)) << "flagged and never read: " << word;

    // Planted typos are caught.
    std::ofstream(dir / "typos.txt") << "क्रिकट प्रशन\n";
    const std::string typos = "hunspell -d '" + (dir / "hi_IN").string() + "' -l < '" + (dir / "typos.txt").string() +
                              "' > '" + (dir / "typos-flagged.txt").string() + "'";
    ASSERT_EQ(std::system(typos.c_str()), 0);
    EXPECT_EQ(readWords(dir / "typos-flagged.txt"), (std::set<std::string>{"क्रिकट", "प्रशन"}));
    fs::remove_all(dir);
}
