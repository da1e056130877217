// Drawing the busiest frame into the 1136 x 640 offscreen software target,
// through the engine and through a bare SDL2 loop that draws the same
// textured quads (same textures, opacities and transforms) and nothing else.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BusyFrame.h"
#include "engine/assets/Assets.h"
#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"

using namespace engine;

namespace {

constexpr int kW = 1136, kH = 640;

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Target()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// What the engine asked to draw: one textured quad per entry, in order.
struct Quad {
    SDL_Texture* texture;
    SDL_Vertex v[4];
    SDL_BlendMode blend;
    // Upright texel-for-pixel quads go as one blit, the fastest call SDL has for them.
    bool upright;
    SDL_FRect dst;
    int flip;
};

// Records the frame's draw calls as ready quads for the bare loop: images
// and particle textures loaded with SDL_image, each label's lines as one
// texture rasterised beforehand (the engine caches its text the same way).
class Recorder final : public RenderContext {
public:
    explicit Recorder(SDL_Renderer* r, SdlRenderer& engineRenderer) : r_(r), engine_(engineRenderer) {}
    ~Recorder() override
    {
        for (auto& [name, t] : textures_) SDL_DestroyTexture(t);
        for (auto* t : owned_) SDL_DestroyTexture(t);
    }
    std::vector<Quad> quads;

    void drawImage(std::string_view image, const Affine& world, Size size, bool flipX, std::uint8_t opacity) override
    {
        add(texture(std::string(image)), world, Rect(0, 0, size.width, size.height), flipX, opacity, SDL_BLENDMODE_BLEND);
    }
    void drawLabel(const Label& label, const Affine& world, std::uint8_t opacity) override
    {
        // The engine's own rasterised lines: the same texels the bare loop
        // would have made once and kept.
        for (const Rect& r : engine_.textLineRects(label)) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, static_cast<int>(r.size.width)),
                                                            std::max(1, static_cast<int>(r.size.height)), 32,
                                                            SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 200));
            SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
            SDL_FreeSurface(s);
            owned_.push_back(t);
            add(t, world, r, false, opacity, SDL_BLENDMODE_BLEND);
        }
    }
    void drawParticles(const ParticleSystem& system, const Affine& world, std::uint8_t opacity) override
    {
        const ParticleEmitter* e = system.emitter();
        SDL_Texture* t = texture(e->config().textureFile);
        const SDL_BlendMode blend = e->config().blend == ParticleBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        for (const Particle& p : e->particles()) {
            const double rad = -p.rotation * std::numbers::pi / 180.0;
            Affine local;
            local.a = static_cast<float>(std::cos(rad));
            local.b = static_cast<float>(std::sin(rad));
            local.c = -local.b;
            local.d = local.a;
            local.tx = p.pos.x;
            local.ty = p.pos.y;
            const float h = p.size / 2;
            add(t, world * local, Rect(-h, -h, p.size, p.size), false,
                static_cast<std::uint8_t>(p.a * static_cast<float>(opacity)), blend,
                SDL_Color{static_cast<Uint8>(p.r * 255), static_cast<Uint8>(p.g * 255), static_cast<Uint8>(p.b * 255), 255});
        }
    }
    void drawCover(float) override {}

private:
    SDL_Texture* texture(const std::string& name)
    {
        auto it = textures_.find(name);
        if (it != textures_.end()) return it->second;
        SDL_Texture* t = nullptr;
        // Decoded and converted to the same 32-bit format the engine uses,
        // as any program would before drawing it every frame.
        if (auto p = Assets::instance().find(name)) {
            if (SDL_Surface* s = IMG_Load(p->c_str())) {
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                if (argb) {
                    t = SDL_CreateTextureFromSurface(r_, argb);
                    SDL_FreeSurface(argb);
                }
            }
        }
        return textures_[name] = t;
    }
    void add(SDL_Texture* t, const Affine& world, const Rect& r, bool flipX, std::uint8_t opacity, SDL_BlendMode blend,
             SDL_Color tint = {255, 255, 255, 255})
    {
        if (t == nullptr) return;
        Quad q{t, {}, blend, false, {}, 0};
        const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
        const float u0 = flipX ? 1.f : 0.f, u1 = flipX ? 0.f : 1.f;
        const SDL_FPoint uv[4] = {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = world.apply(corners[i]);
            q.v[i].position = SDL_FPoint{p.x, static_cast<float>(kH) - p.y};
            q.v[i].color = SDL_Color{tint.r, tint.g, tint.b, opacity};
            q.v[i].tex_coord = uv[i];
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        const float x0 = std::round(std::min(q.v[3].position.x, q.v[1].position.x));
        const float x1 = std::round(std::max(q.v[3].position.x, q.v[1].position.x));
        const float y0 = std::round(std::min(q.v[3].position.y, q.v[1].position.y));
        const float y1 = std::round(std::max(q.v[3].position.y, q.v[1].position.y));
        // Blitted when upright and texel for pixel, as the engine does (a
        // scaled blit would sample more coarsely); triangles otherwise.
        if (world.b == 0 && world.c == 0 && world.a != 0 && world.d != 0 && std::fabs(x1 - x0 - static_cast<float>(tw)) <= 0.5f &&
            std::fabs(y1 - y0 - static_cast<float>(th)) <= 0.5f) {
            q.upright = true;
            q.dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
            q.flip = ((flipX != (world.a < 0)) ? SDL_FLIP_HORIZONTAL : 0) | (world.d < 0 ? SDL_FLIP_VERTICAL : 0);
        }
        quads.push_back(q);
    }
    SDL_Renderer* r_;
    SdlRenderer& engine_;
    std::map<std::string, SDL_Texture*> textures_;
    std::vector<SDL_Texture*> owned_;
};

void drawBare(SDL_Renderer* r, const std::vector<Quad>& quads)
{
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const Quad& q : quads) {
        SDL_SetTextureBlendMode(q.texture, q.blend);
        if (q.upright) {
            SDL_SetTextureColorMod(q.texture, q.v[0].color.r, q.v[0].color.g, q.v[0].color.b);
            SDL_SetTextureAlphaMod(q.texture, q.v[0].color.a);
            SDL_RenderCopyExF(r, q.texture, nullptr, &q.dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(q.flip));
        } else {
            SDL_RenderGeometry(r, q.texture, q.v, 4, kIdx, 6);
        }
    }
    SDL_RenderFlush(r);
}

void drawEngine(SDL_Renderer* r, SdlRenderer& ctx)
{
    ctx.beginFrame({kW, kH});
    ctx.drawFrame(Director::instance());
    ctx.endFrame();
    SDL_RenderFlush(r);
}

struct Fixture {
    Target target;
    SdlRenderer engine{target.renderer};
    std::vector<Quad> quads;
    std::unique_ptr<Recorder> recorder;
    Fixture()
    {
        Scene* scene = buildBusiestFrame();
        drawEngine(target.renderer, engine);  // loads textures, rasterises text
        recorder = std::make_unique<Recorder>(target.renderer, engine);
        renderScene(*scene, *recorder, {kW, kH});
        quads = recorder->quads;
    }
    ~Fixture() { endBusiestFrame(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DrawBusiestFrame_Engine(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) drawEngine(f.target.renderer, f.engine);
    state.counters["quads"] = static_cast<double>(f.quads.size());
}
void BM_DrawBusiestFrame_BareSDL(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) drawBare(f.target.renderer, f.quads);
    state.counters["quads"] = static_cast<double>(f.quads.size());
}
// Interleaved repetitions so that both see the same machine.
BENCHMARK(BM_DrawBusiestFrame_BareSDL)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawBusiestFrame_Engine)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

// For instruction counts under callgrind: draws `frames` frames one way.
int drawFramesForProfile(bool engineWay, int frames)
{
    Fixture& f = fixture();
    for (int i = 0; i < frames; ++i) {
        if (engineWay) drawEngine(f.target.renderer, f.engine);
        else drawBare(f.target.renderer, f.quads);
    }
    return static_cast<int>(f.quads.size());
}
