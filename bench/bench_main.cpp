// Benchmarks of the whole game and of the engine's hot paths. Each figure is
// printed beside its target at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/GameBot.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/System.h"
#include "engine/director/Director.h"
#include "game/frame/GameState.h"
#include "game/questions/EasyQuestion.h"
#include "hosts/Session.h"

namespace {

// Builds one bank into a discarding log sink: 2150 appends, 11 to 101
// passes, 430 log lines.
void BM_BuildQuestionBank(benchmark::State& state)
{
    engine::setLogQuiet(true);
    engine::setTrace(nullptr);
    engine::Director::reset();
    std::uint32_t r = 0;
    engine::setRandomSource([&r] { return r++; });  // every pass count in turn
    for (auto _ : state) {
        EasyQuestion* bank = EasyQuestion::create();
        benchmark::DoNotOptimize(bank->playOrder.data());
        state.PauseTiming();
        engine::releasePool().drain();
        state.ResumeTiming();
    }
    engine::setRandomSource(nullptr);
    engine::Director::shutdown();
}
BENCHMARK(BM_BuildQuestionBank)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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

}  // namespace

BENCHMARK_MAIN();
