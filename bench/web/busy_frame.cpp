// The busiest play-screen frame drawn in the browser: the same frame as the
// native drawing benchmark (bench/BusyFrame), through the same engine
// renderer onto the page's WebGL canvas at 1136 x 640. Every animation
// frame draws it once and waits for the drawing to finish (a one-pixel read
// back), so the time is the whole frame's, GPU or software rasteriser
// included. After a warm-up it reports on the console and in
// `window.quizzaroBusyFrame`.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BusyFrame.h"
#include "engine/director/Director.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

constexpr int kW = 1136, kH = 640;
constexpr int kWarmUp = 30;
constexpr int kFrames = 300;

struct Bench {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::SdlRenderer> context;
    std::vector<double> ms;
    int frame = 0;
};

Bench bench;

// clang-format off
EM_JS(void, publish, (double median, double p90, double best, int frames), {
    window.quizzaroBusyFrame = { median: median, p90: p90, best: best, frames: frames };
});
// clang-format on

void report()
{
    std::vector<double> t = bench.ms;
    std::sort(t.begin(), t.end());
    const double median = t[t.size() / 2];
    const double p90 = t[t.size() * 9 / 10];
    std::printf("busy-frame: median %.3f ms, p90 %.3f ms, best %.3f ms over %zu frames\n", median, p90, t.front(),
                t.size());
    publish(median, p90, t.front(), static_cast<int>(t.size()));
}

void step()
{
    const double start = emscripten_get_now();
    bench.context->beginFrame({kW, kH});
    bench.context->drawFrame(engine::Director::instance());
    bench.context->endFrame();
    SDL_RenderFlush(bench.renderer);
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(bench.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    const double end = emscripten_get_now();
    SDL_RenderPresent(bench.renderer);
    if (++bench.frame > kWarmUp) bench.ms.push_back(end - start);
    if (static_cast<int>(bench.ms.size()) == kFrames) {
        report();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "busy-frame: %s\n", SDL_GetError());
        return 1;
    }
    bench.window = SDL_CreateWindow("busy frame", 0, 0, kW, kH, 0);
    bench.renderer = bench.window ? SDL_CreateRenderer(bench.window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (bench.renderer == nullptr) {
        std::fprintf(stderr, "busy-frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(bench.renderer, &info);
    std::printf("busy-frame: drawing with SDL's %s renderer\n", info.name);
    bench.context = std::make_unique<engine::SdlRenderer>(bench.renderer);
    buildBusiestFrame({"/assets"});
    emscripten_set_main_loop(step, 0, 1);
    return 0;
}
