// The engine's update of the busiest frame (actions, scheduler, particles;
// no drawing), and the heap allocations it makes once steady.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/BusyFrame.h"
#include "engine/director/Director.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions, on malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Updates of one frame each; the scene goes on as the game would (the prize
// list slides, the particles fly), and is built afresh every half second of
// game time so that every update is of a frame as busy as the first.
void BM_UpdateBusiestFrame(benchmark::State& state)
{
    buildBusiestFrame();
    int frames = 0;
    std::size_t steadyAllocations = 0, steadyFrames = 0, allocatingFrames = 0;
    for (auto _ : state) {
        if (frames == 30) {
            state.PauseTiming();
            endBusiestFrame();
            buildBusiestFrame();
            frames = 0;
            state.ResumeTiming();
        }
        // The first frames after the build may grow containers once.
        const bool steady = frames >= 5;
        g_allocations = 0;
        g_counting = steady;
        engine::Director::instance().update(1.0 / 60);
        g_counting = false;
        if (steady) {
            steadyAllocations += g_allocations;
            allocatingFrames += g_allocations > 0 ? 1 : 0;
            ++steadyFrames;
        }
        ++frames;
    }
    endBusiestFrame();
    // Frames that allocate at all: the game's own new actions (a countdown
    // tick once a second) allocate; the engine's per-frame work does not.
    state.counters["allocating_frames_pct"] =
        steadyFrames ? 100.0 * static_cast<double>(allocatingFrames) / static_cast<double>(steadyFrames) : 0;
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0;
}
BENCHMARK(BM_UpdateBusiestFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
