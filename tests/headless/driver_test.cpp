// The headless driver as outside checks use it: exit codes, messages that name
// the bad option or script line, byte-for-byte determinism, and launch.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/Headless.h"

namespace {

// Opened as binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(Driver, BadScriptLinesExitWithTwoNamingTheLineBeforeAnythingRuns)
{
    struct Case {
        const char* script;
        int line;
        const char* mentions;
    };
    const Case cases[] = {
        {"1 tap 10\n", 1, "argument"},
        {"# comment\n\n2 jump\n", 3, "jump"},
        {"2 tap 1 1\n1 tap 1 1\n", 2, "smaller"},
        {"x tap 1 1\n", 1, "time"},
        {"-1 dump\n", 1, "time"},
        {"1 key home\n", 1, "home"},
        {"1 key tab\n2 key f\n", 2, "\"f\""},
        {"1 key 5\n", 1, "1 to 4"},
        {"1 key TAB\n", 1, "TAB"},
        {"1 key\n", 1, "argument"},
        {"1 pad a\n2 pad x\n", 2, "pad button \"x\""},
        {"1 pad start\n", 1, "a, b, up, down, left, right"},
        {"1 pad a b\n", 1, "argument"},
        {"1 dialog yes\n", 1, "dialog"},
        {"1 screenshot shot.jpg\n", 1, ".png"},
        {"1 tap 1 nan\n", 1, "numbers"},
        {"1 end extra\n", 1, "argument"},
    };
    for (const auto& c : cases) {
        const HeadlessRun run = runHeadless(c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.stderrText.find("line " + std::to_string(c.line)), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.mentions), std::string::npos) << run.stderrText;
        // Some scripts open with a valid line, such as "1 key tab" before "2 key f". No events at
        // all means the whole script was checked before its first line was played.
        EXPECT_TRUE(run.events.empty()) << "nothing runs: " << c.script;
    }
}

TEST(Driver, BadOptionsExitWithTwoNamingTheOption)
{
    // The option under test stands first in each list, because the message is searched for
    // args[0]. 4294967296 is 2^32, one more than 32 bits hold, and 2026-02-30 is well formed but
    // no real day.
    const std::vector<std::vector<std::string>> cases = {
        {"--until", "soon"}, {"--arc4random", "1,x"}, {"--arc4random", "4294967296"}, {"--date", "2026-02-30"},
        {"--date", "5 March"}, {"--frobnicate"}, {"--monkey", "-3"}, {"--games", "0"},
    };
    for (const auto& args : cases) {
        const HeadlessRun run = runHeadless("", args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_NE(run.stderrText.find(args[0]), std::string::npos) << run.stderrText;
    }
}

TEST(Driver, SameInputsGiveTheSameTraceByteForByte)
{
    const std::string dir = tempFolder();
    const std::string script = dir + "/s.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the driver reads it.
    std::ofstream(script) << "0.5 dump\n1.5 tap 940 355\n3 tap 10 10\n5 key back\n6 dump\n9 background\n10 foreground\n";
    std::string traces[2];
    // Each round starts a new process, so nothing in memory carries over. The random values and
    // the date are given on the command line, leaving neither to chance or the clock.
    for (int i = 0; i < 2; ++i) {
        const std::string trace = dir + "/t" + std::to_string(i) + ".jsonl";
        const std::string cmd = std::string(QUIZZARO_BINARY) + " --headless --quiet --script " + script + " --trace " +
                                trace + " --until 20 --arc4random 7,3,9 --date 2026-12-23";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        traces[i] = slurp(trace);
    }
    // Two empty traces would be equal as well, so the size is checked first.
    EXPECT_GT(traces[0].size(), 1000u);
    EXPECT_EQ(traces[0], traces[1]);
}

TEST(Driver, LaunchWritesTheDayAndBothBuyBackKeysWithAFlushEachAtEveryStart)
{
    const std::string settings = tempFolder() + "/settings.json";
    // All three values differ from the ones launch should write, so the final comparison cannot
    // pass on what was already in the file.
    std::ofstream(settings) << R"({"DayChange": 9, "VideoAdshow_0": false, "VideoAdshow_1": false})";
    // The same day in two months, on one settings file: the second run finds 5 and true already
    // stored and must still write and flush all three.
    for (const char* date : {"2026-03-05", "2026-04-05"}) {
        const HeadlessRun run = runHeadless("", {"--until", "0.1", "--date", date, "--settings", settings});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        std::vector<std::string> launch;
        for (const auto& e : run.events) {
            const std::string ev = e["ev"];
            // Launch work carries the time 0 exactly, so a plain comparison separates it from
            // whatever the first frames do.
            if (e["t"].get<double>() != 0.0) continue;
            // dump() gives the value as JSON text, so a number and a boolean both become strings
            // that fit one list, and the order of writes and flushes can be compared in one go.
            if (ev == "setting") launch.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
            if (ev == "flush") launch.push_back("flush");
        }
        EXPECT_EQ(launch, (std::vector<std::string>{"DayChange=5", "flush", "VideoAdshow_0=true", "flush",
                                                    "VideoAdshow_1=true", "flush"}))
            << date;
        const auto logs = run.logs();
        EXPECT_NE(std::find(logs.begin(), logs.end(), "Day => 5"), logs.end());
    }
    // The false turns exceptions off: a damaged file gives a discarded value, which fails the
    // comparison below instead of throwing.
    const auto stored = nlohmann::json::parse(slurp(settings), nullptr, false);
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"DayChange": 5, "VideoAdshow_0": true, "VideoAdshow_1": true})"));
}

TEST(Driver, LaunchAsksForTheBannerAndAMissingJavaMethodIsANoOp)
{
    const HeadlessRun present = runHeadless("", {"--until", "0.1"});
    // The same launch with showAd reported as not found. The call must still appear in the trace,
    // with found set to false, and the first scene must still come up.
    const HeadlessRun missing = runHeadless("", {"--until", "0.1", "--java-missing", "showAd"});
    for (const HeadlessRun* run : {&present, &missing}) {
        ASSERT_EQ(run->exitCode, 0);
        const auto calls = run->of("java");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0]["class"], "com/quizzaro/game/AppActivity");
        EXPECT_EQ(calls[0]["method"], "showAd");
        EXPECT_EQ(calls[0]["sig"], "()V");
        EXPECT_EQ(calls[0]["found"], run == &present);
        EXPECT_EQ(run->of("scene").at(0)["name"], "MainScreen") << "launch goes on";
    }
}

TEST(Driver, BackgroundFreezesTheGameUntilForeground)
{
    // The loading screen asks for its advertisement 1.5 s after it is entered;
    // 10 s in the background in between push that back by 10 s.
    const HeadlessRun normal = runHeadless("1.5 tap 940 355\n", {"--until", "12"});
    // Background lasts from 2.5 to 12.5, and the end moves from 12 to 22 by the same 10 s, so both
    // runs play equally long outside the pause.
    const HeadlessRun paused = runHeadless("1.5 tap 940 355\n2.5 background\n12.5 foreground\n", {"--until", "22"});
    const auto adTime = [](const HeadlessRun& r) { return r.timesOf("java", "method", "displayInterstitial"); };
    // Exactly one call in each run is required before the times are read by index below.
    ASSERT_EQ(adTime(normal).size(), 1u);
    ASSERT_EQ(adTime(paused).size(), 1u);
    EXPECT_NEAR(adTime(paused)[0] - adTime(normal)[0], 10.0, 1e-6);
    EXPECT_EQ(paused.of("pause").size(), 1u);
    EXPECT_EQ(paused.of("resume").size(), 1u);
}

TEST(Driver, EndLineStopsTheRunAndUntilBoundsIt)
{
    // The limit of 100 lies far beyond the end line, so only that line can explain a last event at
    // 2 s or earlier.
    const HeadlessRun ended = runHeadless("2 end\n", {"--until", "100"});
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_LE(ended.events.back()["t"].get<double>(), 2.0);
    const HeadlessRun bounded = runHeadless("", {"--until", "3"});
    // The small margin allows for rounding in the trace's times.
    EXPECT_LT(bounded.events.back()["t"].get<double>(), 3.0 + 1e-9);
}

TEST(Driver, FocusEventsNameTheNodeAndItsBoxAndATouchHidesTheFocus)
{
    // The input line comes first, then the focus it moved; the raw trace
    // line is checked as outside readers see it.
    const std::string dir = tempFolder();
    const std::string script = dir + "/s.txt";
    std::ofstream(script) << "1.5 key tab\n1.5 pad right\n2 tap 10 10\n2.5 key shift-tab\n";
    const std::string trace = dir + "/t.jsonl";
    const std::string cmd = std::string(QUIZZARO_BINARY) + " --headless --quiet --script " + script + " --trace " +
                            trace + " --until 3 --arc4random 7";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> focusLines;
    std::istringstream lines(slurp(trace));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Lines are picked by their raw text, which also fixes the spacing of the trace: there is
        // no blank after the colon.
        if (all[i].find("\"ev\":\"focus\"") == std::string::npos) continue;
        focusLines.push_back(all[i]);
        // A focus event on the first line would have no line before it, and all[i - 1] below would
        // read out of range.
        ASSERT_GT(i, 0u);
        EXPECT_NE(all[i - 1].find("\"ev\":\"input\""), std::string::npos) << "a focus event follows its input";
    }
    ASSERT_EQ(focusLines.size(), 3u);
    // Tab shows the first in reading order, the pad goes right from it to
    // nothing (it stays: no event), the tap hides it, and Shift+Tab shows it
    // again where it was.
    const auto sound = nlohmann::json::parse(focusLines[0]);
    EXPECT_EQ(sound["t"], 1.5);
    EXPECT_EQ(sound["name"], "Sound on/off");
    ASSERT_EQ(sound["box"].size(), 4u);
    // The box is x, y, width and height, so the corner plus half the size gives the centre,
    // expected within one unit of (1076, 580).
    EXPECT_NEAR(sound["box"][0].get<double>() + sound["box"][2].get<double>() / 2, 1076, 1);
    EXPECT_NEAR(sound["box"][1].get<double>() + sound["box"][3].get<double>() / 2, 580, 1);
    // Compared as text, not as parsed JSON: a hidden focus has a null name and no box, and the
    // time is written as 2.0.
    EXPECT_EQ(focusLines[1], R"({"t":2.0,"ev":"focus","name":null})");
    EXPECT_EQ(nlohmann::json::parse(focusLines[2])["name"], "Sound on/off");
}

TEST(Driver, TheMonkeySaysEveryGameItPlaysHoweverItEnds)
{
    // Some of seed 5's games end with "YES" in the exit dialog, the others
    // back in the menu: each has its line, and the closing count takes them all.
    const HeadlessRun run = runHeadless("", {"--loud", "--monkey", "5", "--games", "18"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::istringstream lines(run.stderrText);
    std::string line;
    int done = 0, appEnded = 0;
    while (std::getline(lines, line)) {
        // Only the line for the next expected number counts, and it must start the line. If game 3
        // were not reported, done would stay at 2 and the check for 18 would fail.
        if (line.rfind("quizzaro: monkey game " + std::to_string(done + 1) + " done at t=", 0) != 0) continue;
        ++done;
        // The comparison adds 1 or 0, so appEnded counts the games whose line says that the app
        // ended.
        appEnded += line.find(", the app ended") != std::string::npos;
    }
    EXPECT_EQ(done, 18) << run.stderrText;
    EXPECT_GE(appEnded, 1) << "no game of this seed ends the app any more: pick one that does\n" << run.stderrText;
    // "1-5 in A, 6-10 in B, 11-16 in C, all sixteen won in D games": 18 in all.
    const std::size_t at = run.stderrText.find("deepest question reached: ");
    ASSERT_NE(at, std::string::npos) << run.stderrText;
    int a = 0, b = 0, c = 0, d = 0;
    // The scan starts at the sentence found above, and a result of 4 means that every number was
    // read. Their sum then shows that each game was counted in one of the ranges.
    ASSERT_EQ(std::sscanf(run.stderrText.c_str() + at, "deepest question reached: 1-5 in %d, 6-10 in %d, 11-16 in %d, "
                                                       "all sixteen won in %d games", &a, &b, &c, &d), 4)
        << run.stderrText;
    EXPECT_EQ(a + b + c + d, 18) << run.stderrText;
}
