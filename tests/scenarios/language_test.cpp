// The game in Hindi, played through the headless program: the main menu's
// switch, the stored choice and what a bad one does, and whole games that
// are the English games in other words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/Headless.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Folder of the recorded scripts that HindiGame replays. It hangs off a macro that the build has
// to define.
const fs::path kTraces = fs::path(QUIZZARO_TEST_DIR) / "web" / "traces";
// One tap on the language switch at 0.5 s. The closing newline matters: tests append further
// script lines straight after it.
constexpr const char* kSwitch = "0.5 tap 921 132\n";

// Returns the whole file as one string. A file that cannot be opened gives an empty string and no
// error, so the searches in the tests below then fail on their own expectation.
std::string readFile(const fs::path& file)
{
    // Binary mode keeps line ends as they are on every platform.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before a test starts the program that reads the file.
void writeFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// The labels' texts of the first dump.
std::vector<std::string> texts(const HeadlessRun& run, std::size_t dump = 0)
{
    // Dumps count from 0 in script order. Nodes without text are skipped, so an index here is no
    // node index.
    std::vector<std::string> out;
    for (const auto& n : run.dump(dump)) {
        if (n.contains("text")) out.push_back(n["text"]);
    }
    return out;
}

// Matches a whole label, not a part of one.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Keeps the order of writing and the JSON type of each value, so one comparison checks how often,
// in what order and with what a key was stored.
std::vector<json> settingsWritten(const HeadlessRun& run, const std::string& key)
{
    std::vector<json> out;
    for (const auto& e : run.of("setting")) {
        if (e["key"] == key) out.push_back(e["value"]);
    }
    return out;
}

// An event with everything a language changes taken out: texts, the Hindi
// twin of a worded image, and the sizes of boxes that fit their text.
json withoutWords(json e)
{
    // The event came in by value, so the caller's copy keeps its words. What is not erased below,
    // such as the time, is still compared.
    const std::string ev = e["ev"];
    if (ev == "log") {
        const std::string text = e["text"];
        // The prefix stays, so the other run must log an answer line at the same place.
        if (text.rfind("Ans is : ", 0) == 0) e["text"] = "Ans is : ...";
    } else if (ev == "dialog") {
        e.erase("title");
        e.erase("message");
        e.erase("buttons");
    } else if (ev == "java") {
        // Only strings are masked: numbers and the count of arguments must still agree.
        for (auto& a : e["args"]) {
            if (a.is_string()) a = "...";
        }
    } else if (ev == "setting" && e["key"] == "Language") {
        e.erase("value");  // a tap on the switch: each run goes to the other language
    } else if (ev == "focus") {
        e.erase("name");
    } else if (ev == "dump") {
        for (auto& n : e["nodes"]) {
            if (n.contains("text")) {
                n.erase("text");
                n.erase("box");
            }
            if (n.contains("image")) {
                std::string image = n["image"];
                // The search includes the dot but only three characters go, so "a_hi.png" becomes
                // "a.png" and equals the English name.
                if (const auto at = image.find("_hi."); at != std::string::npos) image.erase(at, 3);
                n["image"] = image;
            }
        }
    }
    return e;
}

}  // namespace

TEST(LanguageSwitch, TheMenuSwitchesAtOnceAndStoresTheChoice)
{
    // In time order: dump, tap at 0.5 s, dump, tap at 1.2 s, dump. The taps are 0.7 s apart, far
    // enough for the debounce to let both through.
    const std::string script = std::string("0.4 dump\n") + kSwitch + "0.6 dump\n1.2 tap 921 132\n1.3 dump\n";
    const HeadlessRun run = runHeadless(script, {"--until", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(contains(texts(run, 0), "हिन्दी में खेलें")) << "English: the switch is written in Hindi";
    EXPECT_TRUE(contains(texts(run, 1), "Play in English")) << "Hindi at once";
    EXPECT_TRUE(contains(texts(run, 2), "हिन्दी में खेलें")) << "and back";
    EXPECT_EQ(settingsWritten(run, "Language"), (std::vector<json>{"hi", "en"}));
    EXPECT_EQ(run.timesOf("sound", "file", "TapSound.mp3").size(), 2u);
    // The launch itself writes no language.
    EXPECT_TRUE(runHeadless("", {"--until", "1"}).of("setting").size() > 0);
    // The line before shows that a launch does write settings, so this empty list is about the
    // language and not about a silent trace.
    EXPECT_TRUE(settingsWritten(runHeadless("", {"--until", "1"}), "Language").empty());
}

TEST(LanguageSwitch, TwoTapsWithinTheDebounceSwitchOnce)
{
    // Only 0.2 s apart. Had the second tap counted, "en" would follow "hi" in the list.
    const HeadlessRun run = runHeadless("0.5 tap 921 132\n0.7 tap 921 132\n", {"--until", "2"});
    EXPECT_EQ(settingsWritten(run, "Language"), (std::vector<json>{"hi"}));
}

TEST(LanguageChoice, TheStoredChoiceHoldsAtTheNextLaunchAndTheCommandLineOverridesIt)
{
    const fs::path dir = tempFolder();
    // All three runs share this file, and their order matters: the first stores "hi", the later
    // two only read it.
    const std::string settings = (dir / "settings.json").string();
    ASSERT_EQ(runHeadless(kSwitch, {"--until", "1", "--settings", settings}).exitCode, 0);
    EXPECT_NE(readFile(settings).find("\"Language\": \"hi\""), std::string::npos) << readFile(settings);

    const HeadlessRun again = runHeadless("0.5 dump\n", {"--until", "1", "--settings", settings});
    EXPECT_TRUE(contains(texts(again), "Play in English"));
    EXPECT_TRUE(settingsWritten(again, "Language").empty()) << "nothing stored unless the player switches";

    // The label in Hindi is the one the English menu shows, so finding it means the option won
    // over the stored "hi".
    const HeadlessRun english = runHeadless("0.5 dump\n", {"--until", "1", "--settings", settings, "--language", "en"});
    EXPECT_TRUE(contains(texts(english), "हिन्दी में खेलें"));
    EXPECT_NE(readFile(settings).find("\"Language\": \"hi\""), std::string::npos) << "the override stores nothing";
    fs::remove_all(dir);
}

TEST(LanguageChoice, AStoredValueThatNamesNoLanguageIsReportedOnceAndKept)
{
    const fs::path dir = tempFolder();
    const fs::path settings = dir / "settings.json";
    // Each value is pasted into the file as raw JSON, so 7 and true arrive as a number and a
    // boolean, not as strings.
    for (const std::string value : {"\"fr\"", "\"Hindi\"", "7", "true", "\"\""}) {
        SCOPED_TRACE(value);
        // Written afresh each round, because the switch at the end of a round leaves "hi" in the
        // file.
        writeFile(settings, "{\"Language\": " + value + "}\n");
        const HeadlessRun run = runHeadless("0.5 dump\n", {"--until", "1", "--settings", settings.string()});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_TRUE(contains(texts(run), "हिन्दी में खेलें")) << "English is used";
        // Counts the log lines that name the quoted key. Neither silence nor a repeated report
        // passes.
        int reports = 0;
        for (const auto& line : run.logs()) reports += line.find("\"Language\"") != std::string::npos ? 1 : 0;
        EXPECT_EQ(reports, 1) << run.stderrText;
        EXPECT_NE(readFile(settings).find("\"Language\": " + value), std::string::npos)
            << "kept until the player switches:\n" << readFile(settings);
        // The fallback was English, so one tap goes to Hindi and replaces the bad value.
        ASSERT_EQ(runHeadless(kSwitch, {"--until", "1", "--settings", settings.string()}).exitCode, 0);
        EXPECT_NE(readFile(settings).find("\"Language\": \"hi\""), std::string::npos) << readFile(settings);
    }
    fs::remove_all(dir);
}

TEST(LanguageChoice, TheCommandLineRefusesALanguageTheGameDoesNotHave)
{
    // A language has to match exactly: another case or an added region is refused too.
    for (const std::string bad : {"fr", "", "HI", "hi-IN"}) {
        const HeadlessRun run = runHeadless("", {"--language", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.stderrText.find("--language"), std::string::npos) << run.stderrText;
    }
}

// Every scripted game of the trace suite, in Hindi, is the English game in
// other words: the same scenes at the same times, the same sounds, settings,
// Java calls and nodes, with only texts (and the Hindi twins of worded
// images) changed.
class HindiGame : public ::testing::TestWithParam<std::string> {};

TEST_P(HindiGame, IsTheEnglishGameInOtherWords)
{
    const std::string script = readFile(kTraces / GetParam());
    // Random numbers and date are pinned and shared by both runs, so a difference between them can
    // only come from the language.
    const std::vector<std::string> args = {"--until", "400", "--arc4random", "5,17,99", "--date", "2026-12-23"};
    std::vector<std::string> hindiArgs = args;
    hindiArgs.insert(hindiArgs.end(), {"--language", "hi"});
    const HeadlessRun english = runHeadless(script, args);
    const HeadlessRun hindi = runHeadless(script, hindiArgs);
    ASSERT_EQ(english.exitCode, 0) << english.stderrText;
    ASSERT_EQ(hindi.exitCode, 0) << hindi.stderrText;
    // Equal counts come first, since the loop uses one index for both lists.
    ASSERT_EQ(english.events.size(), hindi.events.size());
    bool sawHindiText = false;
    for (std::size_t i = 0; i < english.events.size(); ++i) {
        // Stops at the first difference, as the events after it would mostly differ as a
        // consequence.
        ASSERT_EQ(withoutWords(english.events[i]), withoutWords(hindi.events[i])) << "event " << i;
        // Looks at the unmasked event for the two UTF-8 bytes that open these characters. Without
        // this check, a run that ignored the language option would pass as well.
        sawHindiText |= hindi.events[i].dump().find("\xe0\xa4") != std::string::npos;  // U+0900..U+093F
    }
    EXPECT_TRUE(sawHindiText) << "the Hindi run showed Hindi";
}

INSTANTIATE_TEST_SUITE_P(Traces, HindiGame,
                         ::testing::Values("answer_a_every_question.txt", "mixed_play.txt", "menus_and_dialogs.txt",
                                           "keys_and_pad.txt"),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off: "mixed_play.txt" gives "mixed_play".
                             std::string name = p.param.substr(0, p.param.find('.'));
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });
