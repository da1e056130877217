// The script reader's refusals of what no script would hold: a word of
// megabytes is quoted as a short excerpt, and a line of millions of words is
// refused without splitting them all out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "hosts/headless/Script.h"

namespace {

constexpr std::size_t kHuge = 8u << 20;

}  // namespace

TEST(ScriptReader, AHugeWordIsQuotedByItsStartAndLength)
{
    const std::string word = "\xe0\xa4\xb9" + std::string(kHuge, 'x');  // starts with a Devanagari letter
    struct Case {
        const char* where;
        std::string line;
    };
    const Case cases[] = {
        {"time", word + " tap 1 1"},
        {"verb", "1 " + word},
        {"key", "1 key " + word},
        {"pad button", "1 pad " + word},
        {"dialog button", "1 dialog " + word},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        headless::ScriptError error;
        EXPECT_FALSE(headless::parseScript("0 dump\n" + c.line + "\n", &error));
        EXPECT_EQ(error.lineNumber, 2);
        EXPECT_LT(error.message.size(), 200u) << error.message.substr(0, 200);
        EXPECT_NE(error.message.find("\"\xe0\xa4\xb9xxxx"), std::string::npos) << error.message.substr(0, 200);
        EXPECT_NE(error.message.find("(" + std::to_string(word.size()) + " bytes)"), std::string::npos)
            << error.message.substr(0, 200);
    }
    // A short word is quoted whole, its control bytes shown as such.
    headless::ScriptError error;
    EXPECT_FALSE(headless::parseScript("1 key h\x1bme\n", &error));
    EXPECT_EQ(error.message.substr(0, 21), "unknown key \"h\\x1bme\"");
}

TEST(ScriptReader, ALineOfMillionsOfWordsIsRefusedWithoutSplittingThemAllOut)
{
    // In a child, to read its own peak memory: the words one by one would
    // take hundreds of megabytes; the count alone takes nothing.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string line = "1 tap";
        for (int i = 0; i < 10'000'000; ++i) line += " 1";
        rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        headless::ScriptError error;
        const bool parsed = headless::parseScript(line, &error).has_value();
        rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        const bool refused = !parsed && error.lineNumber == 1 &&
                             error.message == "\"tap\" takes 2 argument(s), 10000000 given";
        ::_exit(refused ? (grownKiB < 64 * 1024 ? 0 : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "not refused, or not with the count of its arguments";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the words took more than 64 MiB";
}
