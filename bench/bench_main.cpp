// Benchmarks of the whole game and of the engine's hot paths. Google
// Benchmark prints its table; then each figure is printed beside its target.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/GameBot.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "game/questions/EasyQuestion.h"

int drawFramesForProfile(bool engineWay, int frames);

namespace {

// Builds one bank into a discarding log sink: 2150 appends, 11 to 101
// passes, 430 log lines. range(0) is r mod 91: 45 is the middle, 90 the
// most passes.
void BM_BuildQuestionBank(benchmark::State& state)
{
    engine::setLogQuiet(true);
    engine::setTrace(nullptr);
    engine::Director::reset();
    const auto r = static_cast<std::uint32_t>(state.range(0));
    engine::setRandomSource([r] { return r; });
    for (auto _ : state) {
        EasyQuestion* bank = EasyQuestion::create();
        benchmark::DoNotOptimize(bank->playOrder.data());
        state.PauseTiming();
        bank->cleanup();  // its schedules and listeners, as removal from a screen does
        engine::releasePool().drain();
        state.ResumeTiming();
    }
    engine::setRandomSource(nullptr);
    engine::Director::shutdown();
}
BENCHMARK(BM_BuildQuestionBank)->Arg(45)->Arg(90)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A whole winning game without drawing: launch to the menu again.
void BM_WholeGameHeadless(benchmark::State& state)
{
    double gameSeconds = 0;
    for (auto _ : state) {
        const BotResult r = playWinningGame();
        if (!r.won) state.SkipWithError("the bot did not win");
        gameSeconds = r.gameSeconds;
    }
    state.counters["game_seconds"] = gameSeconds;
}
BENCHMARK(BM_WholeGameHeadless)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// This run's own folder under TMPDIR (or /tmp), made once and removed at
// the end, so that two runs at the same time cannot write over each other's
// scripts and screenshots.
const std::filesystem::path& scratch()
{
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string name = (base / "quizzaro-bench-XXXXXX").string();
        return mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::path();
    }();
    return dir;
}

// Runs the program headless on a script, in the scratch folder (so the
// script's screenshots are named relative to it); wall time and peak
// resident memory.
struct ChildRun {
    double seconds = 0;
    long maxRssKb = 0;
};
ChildRun runProgram(const std::string& script, const std::vector<std::string>& extra)
{
    if (scratch().empty()) return {};
    std::string path = (scratch() / "script-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return {};
    const bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return {};
    }
    std::vector<std::string> args = {QUIZZARO_BINARY, "--headless", "--quiet", "--script", path, "--trace", "/dev/null"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(scratch().c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxRssKb = usage.ru_maxrss;
    unlink(path.c_str());
    return r;
}

// Process start to the first frame drawn: a screenshot at time 0.
void BM_StartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const ChildRun r = runProgram("0 screenshot first.png\n0.02 end\n", {});
        state.SetIterationTime(r.seconds);
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// Peak resident memory of a whole headless game with drawing: a screenshot
// every two seconds through a game that is quit and left for the menu.
void BM_PeakMemoryGameWithDrawing(benchmark::State& state)
{
    std::string script = "1.5 tap 940 355\n11.5 tap 1079 457\n13 tap 93 588\n14.5 tap 383 196\n17 tap 568 196\n";
    std::string shots;
    for (int t = 0; t < 26; t += 2) shots += std::to_string(t) + ".1 screenshot mem.png\n";
    // Merge in time order.
    std::vector<std::pair<double, std::string>> lines;
    for (const std::string& block : {script, shots}) {
        std::size_t pos = 0;
        while (pos < block.size()) {
            const std::size_t nl = block.find('\n', pos);
            const std::string line = block.substr(pos, nl - pos);
            lines.emplace_back(std::stod(line), line);
            pos = nl + 1;
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string merged;
    for (auto& [t, l] : lines) merged += l + "\n";
    long rss = 0;
    for (auto _ : state) rss = std::max(rss, runProgram(merged, {"--until", "26"}).maxRssKb);
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryGameWithDrawing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Collects the medians for the closing table.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;    // real time in the run's unit, per benchmark name
    std::map<std::string, double> counters;  // "name/counter"
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            median[name] = r.GetAdjustedRealTime();
            for (const auto& [k, c] : r.counters) counters[name + "/" + k] = c.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printTable(const Collector& c)
{
    const auto get = [&](const std::string& k) {
        auto it = c.median.find(k);
        return it == c.median.end() ? -1.0 : it->second;
    };
    const auto counter = [&](const std::string& k) {
        auto it = c.counters.find(k);
        return it == c.counters.end() ? -1.0 : it->second;
    };
    std::printf("\n%-58s %14s   %s\n", "figure (medians)", "measured", "target");
    const double engineDraw = get("BM_DrawBusiestFrame_Engine"), bareDraw = get("BM_DrawBusiestFrame_BareSDL");
    if (engineDraw > 0 && bareDraw > 0) {
        std::printf("%-58s %11.0f us   -\n", "draw busiest frame, bare SDL2 loop", bareDraw);
        std::printf("%-58s %11.0f us   -\n", "draw busiest frame, engine", engineDraw);
        std::printf("%-58s %13.3fx   <= 1.05x\n", "  engine / bare (time)", engineDraw / bareDraw);
        const double update = get("BM_UpdateBusiestFrame");
        if (update > 0) {
            std::printf("%-58s %11.2f us   <= %.1f us (1%% of drawing)\n", "update of that frame (no drawing)", update,
                        engineDraw / 100);
            std::printf("%-58s %13.1f%%   0 (engine's own work)\n", "  frames allocating (the game's once-a-second new actions)",
                        counter("BM_UpdateBusiestFrame/allocating_frames_pct"));
        }
    }
    const double game = get("BM_WholeGameHeadless"), gameSeconds = counter("BM_WholeGameHeadless/game_seconds");
    if (game > 0) {
        std::printf("%-58s %11.2f ms   -\n", "whole game headless, no drawing", game);
        std::printf("%-58s %12.0fx   >= 10000x\n", "  faster than real time", gameSeconds * 1000.0 / game);
    }
    std::printf("%-58s %11.1f us   <= 100 us\n", "build the question bank, r mod 91 = 45 (56 passes)", get("BM_BuildQuestionBank/45"));
    std::printf("%-58s %11.1f us   <= 100 us\n", "build the question bank, r mod 91 = 90 (101 passes)", get("BM_BuildQuestionBank/90"));
    std::printf("%-58s %11.1f ms   <= 150 ms\n", "process start to first frame drawn", get("BM_StartToFirstFrame"));
    std::printf("%-58s %11.1f MB   <= 64 MB\n", "peak resident memory, headless game with drawing",
                counter("BM_PeakMemoryGameWithDrawing/peak_rss_MB"));
}

}  // namespace

int main(int argc, char** argv)
{
    // quizzaro_bench --profile-draw engine|bare N: draws N frames one way, for callgrind.
    if (argc == 4 && std::strcmp(argv[1], "--profile-draw") == 0) {
        const int quads = drawFramesForProfile(std::strcmp(argv[2], "engine") == 0, std::atoi(argv[3]));
        std::printf("%d quads\n", quads);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printTable(collector);
    benchmark::Shutdown();
    if (!scratch().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch(), ec);
    }
    return 0;
}
