#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/Assets.h"
#include "engine/assets/ColourBleed.h"
#include "engine/assets/EmbeddedImage.h"
#include "engine/assets/ImageFile.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/text/Fonts.h"

namespace engine {

namespace {

// Text not drawn for this many frames is dropped (its label is gone or hidden).
constexpr std::uint64_t kKeepTextFrames = 3;

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::uint8_t mul(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(unsigned{a} * unsigned{b} / 255u); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer)
{
    vertices_.reserve(4 * 512);
    indices_.reserve(6 * 512);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        maxTextureSide_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 1 << 30,
                                   info.max_texture_height > 0 ? info.max_texture_height : 1 << 30);
    }
}

SdlRenderer::~SdlRenderer() { clearCaches(); }

void SdlRenderer::clearCaches()
{
    for (auto& [name, t] : textures_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
    textures_.clear();
    particleImages_.clear();
    for (auto& [label, e] : labels_) releaseLines(e);
    labels_.clear();
    if (placeholder_.texture) SDL_DestroyTexture(placeholder_.texture);
    placeholder_ = Tex{};
}

void SdlRenderer::beginFrame(Size design)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    sx_ = design.width > 0 ? static_cast<float>(w) / design.width : 1.0f;
    sy_ = design.height > 0 ? static_cast<float>(h) / design.height : 1.0f;
    designWidth_ = design.width;
    designHeight_ = design.height;
    ++frame_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame()
{
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastUsed > kKeepTextFrames) {
            releaseLines(it->second);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::drawFrame(const Director& director)
{
    const Size design = director.getWinSize();
    beginFrame(design);
    if (Scene* scene = director.sceneToDraw()) renderScene(*scene, *this, design);
    if (director.focus().shown()) {
        if (auto target = director.focus().focused()) drawHighlight(target->box);
    }
    if (const float cover = director.transitionCover(); cover > 0) drawCover(cover);
    endFrame();
}

void SdlRenderer::appendQuad(const Tex& tex, const Affine& world, const Rect& r, bool flipX, SDL_Color color,
                             bool snap)
{
    if (!software_) {
        const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
        const float u0 = flipX ? 1.0f : 0.0f, u1 = flipX ? 0.0f : 1.0f;
        // Texture rows run top down, node space bottom up.
        const SDL_FPoint uv[4] = {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}};
        // Upright text on whole pixels, so that filtering does not blur it.
        SDL_FPoint shift{0, 0};
        if (snap && world.b == 0 && world.c == 0) {
            const SDL_FPoint topLeft = toPixels(world.apply(corners[3]));
            shift = {std::round(topLeft.x) - topLeft.x, std::round(topLeft.y) - topLeft.y};
        }
        const int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            SDL_FPoint p = toPixels(world.apply(corners[i]));
            vertices_.push_back(SDL_Vertex{{p.x + shift.x, p.y + shift.y}, color, uv[i]});
        }
        for (int i : kQuadIndices) indices_.push_back(base + i);
        return;
    }

    // SDL 2.26's software triangle filler needs care to sample texels
    // exactly and safely:
    // - it overflows (and reads outside the texture) on triangles large both
    //   on screen and in texels, so the quad is cut into cells of at most
    //   kCell pixels and texels on a side, on whole texels;
    // - it pulls each triangle's largest texel coordinate in by one, so every
    //   cell has its own vertices with that coordinate one past the cell's
    //   last texel (the textures have a spare row and column for this);
    // - it truncates positions and texture coordinates, so positions are
    //   rounded here and texture coordinates get a quarter texel;
    // - it turns two triangles in a row that form an upright rectangle into
    //   a blit with truncated edges, so a quad has at least two cells and
    //   goes as all their lower triangles, then all their upper ones.
    constexpr float kCell = 128;
    const SDL_FPoint o = toPixels(world.apply({r.minX(), r.minY()}));
    const SDL_FPoint ex = toPixels(world.apply({r.maxX(), r.minY()}));
    const SDL_FPoint ey = toPixels(world.apply({r.minX(), r.maxY()}));
    const float lenX = std::hypot(ex.x - o.x, ex.y - o.y), lenY = std::hypot(ey.x - o.x, ey.y - o.y);
    // Only a quad square to the screen can be taken for a blit; one turned
    // at any other angle needs no second cell.
    const bool square = (std::fabs(world.b) < 1e-4f && std::fabs(world.c) < 1e-4f) ||
                        (std::fabs(world.a) < 1e-4f && std::fabs(world.d) < 1e-4f);
    const int minCells = square ? 2 : 1;
    const int nx =
        std::clamp(static_cast<int>(std::ceil(std::max(lenX, static_cast<float>(tex.w)) / kCell)), minCells, 64);
    const int ny = std::clamp(static_cast<int>(std::ceil(std::max(lenY, static_cast<float>(tex.h)) / kCell)), 1, 64);
    const float pw = static_cast<float>(tex.w + 1), ph = static_cast<float>(tex.h + 1);
    const auto cut = [](int texels, int cells, int k) {
        return static_cast<int>(std::lround(static_cast<double>(texels) * k / cells));
    };
    const auto coord = [](int texel, float padded) {
        return static_cast<float>(texel) >= padded ? 1.0f : (static_cast<float>(texel) + 0.25f) / padded;
    };
    const auto at = [&](float fx, float fy) {
        const SDL_FPoint p = toPixels(world.apply({r.minX() + r.size.width * fx, r.minY() + r.size.height * fy}));
        return SDL_FPoint{std::round(p.x), std::round(p.y)};
    };

    const int base = static_cast<int>(vertices_.size());
    for (int j = 0; j < ny; ++j) {
        // Cell rows from the bottom; texel rows from the top.
        const int c0 = cut(tex.h, ny, j), c1 = cut(tex.h, ny, j + 1);
        const float fy0 = tex.h > 0 ? static_cast<float>(c0) / static_cast<float>(tex.h) : 0.0f;
        const float fy1 = tex.h > 0 ? static_cast<float>(c1) / static_cast<float>(tex.h) : 1.0f;
        const float vTop = coord(tex.h - c1, ph), vBottom = coord(tex.h - c0 + 1, ph);
        for (int i = 0; i < nx; ++i) {
            const int k0 = cut(tex.w, nx, i), k1 = cut(tex.w, nx, i + 1);
            const float fx0 = tex.w > 0 ? static_cast<float>(k0) / static_cast<float>(tex.w) : 0.0f;
            const float fx1 = tex.w > 0 ? static_cast<float>(k1) / static_cast<float>(tex.w) : 1.0f;
            const float uLeft = flipX ? coord(tex.w - k0 + 1, pw) : coord(k0, pw);
            const float uRight = flipX ? coord(tex.w - k1, pw) : coord(k1 + 1, pw);
            vertices_.push_back(SDL_Vertex{at(fx0, fy0), color, {uLeft, vBottom}});
            vertices_.push_back(SDL_Vertex{at(fx1, fy0), color, {uRight, vBottom}});
            vertices_.push_back(SDL_Vertex{at(fx1, fy1), color, {uRight, vTop}});
            vertices_.push_back(SDL_Vertex{at(fx0, fy1), color, {uLeft, vTop}});
        }
    }
    const int cells = nx * ny;
    for (int upper = 0; upper < 2; ++upper) {
        for (int c = 0; c < cells; ++c) {
            const int v = base + 4 * c;
            indices_.push_back(v);
            indices_.push_back(upper ? v + 2 : v + 1);
            indices_.push_back(upper ? v + 3 : v + 2);
        }
    }
}

bool SdlRenderer::blitUpright(const Tex& tex, const Affine& world, const Rect& r, bool flipX, SDL_Color color)
{
    if (!software_ || world.b != 0.0f || world.c != 0.0f || world.a == 0.0f || world.d == 0.0f) return false;
    const SDL_FPoint p0 = toPixels(world.apply({r.minX(), r.maxY()}));
    const SDL_FPoint p1 = toPixels(world.apply({r.maxX(), r.minY()}));
    // Whole pixels, as the triangle path rounds its corners.
    const float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
    const float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
    if (x1 <= x0 || y1 <= y0) return true;  // nothing to draw
    // Only texel for pixel: a scaled blit would sample more coarsely than
    // the triangles do.
    if (std::fabs(x1 - x0 - static_cast<float>(tex.w)) > 0.5f || std::fabs(y1 - y0 - static_cast<float>(tex.h)) > 0.5f) {
        return false;
    }
    const SDL_Rect src{0, 0, tex.w, tex.h};
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    const bool mirrorX = flipX != (world.a < 0.0f);
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (world.d < 0.0f ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(tex.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex.texture, color.a);
    SDL_RenderCopyExF(renderer_, tex.texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex.texture, 255);
    return true;
}

void SdlRenderer::flush(const Tex& tex)
{
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer_, tex.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

SdlRenderer::Tex SdlRenderer::makeTexture(SDL_Surface* surface, SDL_ScaleMode mode, bool bleed)
{
    Tex t;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return t;
    if (bleed)
        bleedIntoTransparent(static_cast<std::uint32_t*>(argb->pixels), argb->w, argb->h,
                             static_cast<std::size_t>(argb->pitch) / 4);
    t.w = argb->w;
    t.h = argb->h;
    if (software_) {
        // One spare column and row, copies of the last ones (see appendQuad).
        SDL_Surface* padded = SDL_CreateRGBSurfaceWithFormat(0, t.w + 1, t.h + 1, 32, SDL_PIXELFORMAT_ARGB8888);
        if (padded != nullptr) {
            SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
            SDL_Rect all{0, 0, t.w, t.h};
            SDL_BlitSurface(argb, &all, padded, &all);
            SDL_Rect column{t.w - 1, 0, 1, t.h}, columnTo{t.w, 0, 1, t.h};
            SDL_BlitSurface(argb, &column, padded, &columnTo);
            SDL_Rect row{0, t.h - 1, t.w + 1, 1}, rowTo{0, t.h, t.w + 1, 1};
            SDL_SetSurfaceBlendMode(padded, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(padded, &row, padded, &rowTo);
            SDL_FreeSurface(argb);
            argb = padded;
        }
    }
    t.texture = SDL_CreateTextureFromSurface(renderer_, argb);
    SDL_FreeSurface(argb);
    if (t.texture != nullptr) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture, mode);
    }
    return t;
}

const SdlRenderer::Tex& SdlRenderer::placeholder()
{
    if (placeholder_.texture) return placeholder_;
    // Magenta and black squares inside a white border: unmistakably not art.
    constexpr int kSide = 32, kCell = 8, kBorder = 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return placeholder_;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    const Uint32 white = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSide; ++x) {
            const bool border = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            row[x] = border ? white : ((x / kCell + y / kCell) % 2 == 0 ? magenta : black);
        }
    }
    placeholder_ = makeTexture(s, SDL_ScaleModeNearest);
    SDL_FreeSurface(s);
    return placeholder_;
}

const SdlRenderer::Tex& SdlRenderer::texture(std::string_view file)
{
    auto it = textures_.find(file);
    // Still on its way: nothing to draw yet, and nothing kept.
    static const Tex kNone;
    if (it == textures_.end() && Assets::instance().awaited(file)) return kNone;
    if (it == textures_.end()) {
        Tex t;
        if (auto path = Assets::instance().resolve(file)) {
            std::string problem;
            if (SDL_Surface* s = loadImageFile(*path, &problem)) {
                // Images are drawn filtered; whatever colour their files keep
                // where they are transparent (often black) must not show.
                t = makeTexture(s, SDL_ScaleModeLinear, true);
                SDL_FreeSurface(s);
                if (t.texture == nullptr) problem = SDL_GetError();
            }
            if (t.texture == nullptr) Assets::instance().reportOnce(file, "cannot be decoded: " + problem);
        }
        it = textures_.emplace(std::string(file), t).first;
    }
    return it->second.texture ? it->second : placeholder();
}

bool SdlRenderer::preloadImage(std::string_view file, SDL_Surface* decoded)
{
    if (decoded == nullptr || textures_.find(file) != textures_.end()) return preloadImage(file);
    Tex t = makeTexture(decoded, SDL_ScaleModeLinear, true);  // as texture() makes it
    if (t.texture == nullptr) return preloadImage(file);  // decoded again, and reported as a first draw would
    textures_.emplace(std::string(file), t);
    return true;
}

const SdlRenderer::Tex& SdlRenderer::particleTexture(const ParticleSystem& system, const ParticleConfig& config)
{
    auto it = particleImages_.find(system.getFile());
    if (it == particleImages_.end()) {
        // The named file when there is one, else the embedded image; a
        // missing named file with nothing embedded is reported by texture().
        const std::string& name = config.textureFile;
        std::string key;
        if (!name.empty() && (!config.textureImageData || Assets::instance().find(name))) {
            key = name;
        } else {
            // Never a file name: those have no control characters.
            key = "\x01" + system.getFile();
            if (!textures_.contains(key)) textures_.emplace(key, embeddedTexture(system.getFile(), config));
        }
        it = particleImages_.emplace(system.getFile(), std::move(key)).first;
    }
    return texture(it->second);
}

SDL_Texture* SdlRenderer::imageTexture(std::string_view image) const
{
    const auto it = textures_.find(image);
    return it == textures_.end() ? nullptr : it->second.texture;
}

SDL_Texture* SdlRenderer::particleImageTexture(std::string_view particleFile) const
{
    const auto it = particleImages_.find(particleFile);
    return it == particleImages_.end() ? nullptr : imageTexture(it->second);
}

SdlRenderer::Tex SdlRenderer::embeddedTexture(const std::string& particleFile, const ParticleConfig& config)
{
    Tex t;
    std::string problem;
    if (!config.textureImageData) {
        problem = "has no image: neither a 'textureFileName' nor a '" + std::string(kTextureImageDataKey) + "'";
    } else {
        ImageLimits limits;
        limits.maxSide = std::min(limits.maxSide, maxTextureSide_ - (software_ ? 1 : 0));
        DecodedImage image;
        std::string error;
        if (decodeEmbeddedImage(*config.textureImageData, limits, image, &error)) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                                image.width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s != nullptr) {
                t = makeTexture(s, SDL_ScaleModeLinear, true);
                SDL_FreeSurface(s);
            }
            if (t.texture == nullptr) error = std::string("the image cannot be made a texture: ") + SDL_GetError();
        }
        if (t.texture == nullptr)
            problem = "key '" + std::string(kTextureImageDataKey) + "' (line " +
                      std::to_string(config.textureImageDataLine) + "): " + error;
    }
    if (!problem.empty()) Assets::instance().reportOnce(particleFile, problem, false);
    return t;
}

void SdlRenderer::drawImage(std::string_view image, const Affine& world, Size size, bool flipX, std::uint8_t opacity)
{
    const Tex& tex = texture(image);
    if (tex.texture == nullptr) return;
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    const Rect rect(0, 0, size.width, size.height);
    const SDL_Color color{255, 255, 255, opacity};
    if (blitUpright(tex, world, rect, flipX, color)) return;
    appendQuad(tex, world, rect, flipX, color);
    flush(tex);
}

void SdlRenderer::releaseLines(TextEntry& entry)
{
    for (auto& line : entry.lines) {
        if (line.tex.texture) SDL_DestroyTexture(line.tex.texture);
    }
    entry.lines.clear();
}

SdlRenderer::TextEntry& SdlRenderer::text(const Label& label)
{
    TextEntry& e = labels_[&label];
    if (e.revision != label.revision() || e.scale != textScale()) rasterise(label, e);
    e.lastUsed = frame_;
    return e;
}

namespace {

// One line of a label in pixels. `ascentAt`: how far below the surface's top
// the font's ascent line lies (outline not counted), known for lines with
// Devanagari, which are placed by it; other lines sit at their slot's top.
struct LineRaster {
    SDL_Surface* surface = nullptr;
    int ascentAt = 0;
    bool placed = false;
};

// Text in one colour, with the outline in another drawn under it: the
// outline widens it by its width on every side.
SDL_Surface* renderPiece(TTF_Font* font, const char* text, Color4B fill, Color4B edge, int outline)
{
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{fill.r, fill.g, fill.b, 255});
    if (s == nullptr || outline <= 0) return s;
    TTF_SetFontOutline(font, outline);
    SDL_Surface* o = TTF_RenderUTF8_Blended(font, text, SDL_Color{edge.r, edge.g, edge.b, 255});
    TTF_SetFontOutline(font, 0);
    if (o != nullptr) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, s->w, s->h};
        SDL_BlitSurface(s, nullptr, o, &at);
        SDL_FreeSurface(s);
        s = o;
    }
    return s;
}

// A surface of one colour, transparent all over, for runs to be laid on.
SDL_Surface* layer(int w, int h, Color4B color)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, 0));
    return s;
}

// Lays the coverage of `src` (SDL_ttf's blended text: one colour, coverage
// in alpha) over `dst`'s at (x, y): where the runs' edges overlap, the
// coverages add up as one drawing over the other would.
void layOver(SDL_Surface* dst, SDL_Surface* src, int x, int y)
{
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                                                static_cast<std::ptrdiff_t>(sy) * src->pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) +
                                                     static_cast<std::ptrdiff_t>(dy) * dst->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const std::uint32_t sa = in[sx] >> 24;
            if (sa == 0) continue;
            const std::uint32_t da = out[dx] >> 24;
            const std::uint32_t a = sa + (da * (255u - sa) + 127u) / 255u;
            out[dx] = (out[dx] & 0x00FFFFFFu) | (a << 24);
        }
    }
}

// One line of text whose script changes: each run rendered with its own
// script and set beside the one before, all on one ascent line.
LineRaster joinRuns(TTF_Font* font, const std::string& line, const std::vector<ScriptRun>& runs,
                    const std::vector<ShapedRun>& shaped, Color4B fill, Color4B edge, int outline)
{
    struct Piece {
        SDL_Surface* fill = nullptr;
        SDL_Surface* edge = nullptr;
        int ascentAt = 0;
    };
    std::vector<Piece> pieces;
    int width = 0, above = 0, below = 0;
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        text.assign(line, runs[i].begin, runs[i].length);
        Piece p;
        {
            RunScript script(font, runs[i].script);
            p.fill = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{fill.r, fill.g, fill.b, 255});
            if (p.fill != nullptr && outline > 0) {
                TTF_SetFontOutline(font, outline);
                p.edge = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{edge.r, edge.g, edge.b, 255});
                TTF_SetFontOutline(font, 0);
            }
        }
        if (p.fill == nullptr) continue;
        p.ascentAt = i < shaped.size() && shaped[i].run == runs[i] ? shaped[i].yStart : 0;
        width += p.fill->w;
        above = std::max(above, p.ascentAt);
        below = std::max(below, p.fill->h - p.ascentAt);
        pieces.push_back(p);
    }
    LineRaster out;
    out.placed = true;
    out.ascentAt = above;
    SDL_Surface* fills = pieces.empty() ? nullptr : layer(width, above + below, fill);
    SDL_Surface* edges = outline > 0 && fills ? layer(width + 2 * outline, above + below + 2 * outline, edge) : nullptr;
    int x = 0;
    for (const Piece& p : pieces) {
        if (fills) layOver(fills, p.fill, x, above - p.ascentAt);
        if (edges && p.edge) layOver(edges, p.edge, x, above - p.ascentAt);
        x += p.fill->w;
        SDL_FreeSurface(p.fill);
        if (p.edge) SDL_FreeSurface(p.edge);
    }
    if (edges) {
        SDL_SetSurfaceBlendMode(fills, SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, fills->w, fills->h};
        SDL_BlitSurface(fills, nullptr, edges, &at);
        SDL_FreeSurface(fills);
        fills = edges;
    }
    out.surface = fills;
    return out;
}

}  // namespace

void SdlRenderer::rasterise(const Label& label, TextEntry& entry)
{
    releaseLines(entry);
    entry.revision = label.revision();
    entry.scale = textScale();
    ++rasterCount_;

    const TextLayout& layout = label.layout();
    const float scale = textScale();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(layout.fontSize) * scale)));
    TTF_Font* font = Fonts::instance().font(label.getFontFile(), pixelSize);
    if (font == nullptr) return;  // reported by the font cache
    const int outline =
        label.getOutlineWidth() > 0
            ? std::max(1, static_cast<int>(std::lround(static_cast<float>(label.getOutlineWidth()) * scale)))
            : 0;
    const Color4B fill = label.getTextColor();
    const Color4B edge = label.getOutlineColor();
    entry.alpha = fill.a;

    // Each line in full pixels. A line with Devanagari is shaped with its
    // scripts run by run (Script.h); any other line in one piece, as SDL_ttf
    // shapes it by default.
    std::vector<LineRaster> rasters(layout.lines.size());
    int blockWidth = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        if (line.empty()) continue;
        LineRaster& r = rasters[i];
        if (!hasDevanagari(line)) {
            r.surface = renderPiece(font, line.c_str(), fill, edge, outline);
        } else {
            const std::vector<ScriptRun> runs = scriptRuns(line);
            const std::vector<ShapedRun> shaped = Fonts::instance().shape(label.getFontFile(), pixelSize, line);
            if (runs.size() == 1) {
                RunScript script(font, runs[0].script);
                r.surface = renderPiece(font, line.c_str(), fill, edge, outline);
                r.placed = true;
                r.ascentAt = shaped.size() == 1 ? shaped[0].yStart : 0;
            } else {
                r = joinRuns(font, line, runs, shaped, fill, edge, outline);
            }
        }
        if (r.surface == nullptr) continue;
        blockWidth = std::max(blockWidth, r.surface->w);
    }
    const int lineSkip = TTF_FontHeight(font);
    const int blockHeight = static_cast<int>(layout.lines.size()) * lineSkip + 2 * outline;
    // Where each line's surface starts below the block's top: at its slot,
    // or for a placed line, so that its ascent line is at its slot's (ink
    // above the ascent or below the descent reaches out of the slot). The
    // block grows to take in all ink of placed lines.
    std::vector<int> lineTops(rasters.size(), 0);
    int inkTop = 0, inkBottom = blockHeight;
    for (std::size_t i = 0; i < rasters.size(); ++i) {
        lineTops[i] = static_cast<int>(i) * lineSkip;
        if (!rasters[i].placed || rasters[i].surface == nullptr) continue;
        lineTops[i] -= rasters[i].ascentAt;
        inkTop = std::min(inkTop, lineTops[i]);
        inkBottom = std::max(inkBottom, lineTops[i] + rasters[i].surface->h);
    }
    const int inkHeight = inkBottom - inkTop;

    // Pixels to design units. Rounding at the pixel size can make the text a
    // hair larger than measured; where the measured text fits its box, the
    // rasters are scaled down a little so that no ink leaves the box.
    float unit = 1.0f / scale;
    const Size box = label.getDimensions();
    if (box.width > 0 && blockWidth > 0) {
        const bool measuredFits = layout.textSize.width <= box.width + 0.01f &&
                                  (box.height <= 0 || layout.textSize.height <= box.height + 0.01f);
        if (measuredFits) {
            float fit = std::min(1.0f, box.width / (static_cast<float>(blockWidth) * unit));
            if (box.height > 0) fit = std::min(fit, box.height / (static_cast<float>(inkHeight) * unit));
            unit *= fit;
        }
    }
    const Size content = label.getContentSize();
    const float blockH = static_cast<float>(inkHeight) * unit;
    float top = content.height;
    if (label.getVAlign() == TextVAlign::Center) top = (content.height + blockH) / 2;
    else if (label.getVAlign() == TextVAlign::Bottom) top = blockH;

    for (std::size_t i = 0; i < rasters.size(); ++i) {
        SDL_Surface* s = rasters[i].surface;
        if (s == nullptr) continue;
        const float w = static_cast<float>(s->w) * unit;
        const float h = static_cast<float>(s->h) * unit;
        float x = 0;
        if (label.getHAlign() == TextHAlign::Center) x = (content.width - w) / 2;
        else if (label.getHAlign() == TextHAlign::Right) x = content.width - w;
        const float lineTop = top - static_cast<float>(lineTops[i] - inkTop) * unit;
        TextLine line;
        line.tex = makeTexture(s, SDL_ScaleModeLinear);
        SDL_FreeSurface(s);
        if (line.tex.texture == nullptr) continue;
        line.rect = Rect(x, lineTop - h, w, h);
        entry.lines.push_back(line);
    }
}

void SdlRenderer::drawLabel(const Label& label, const Affine& world, std::uint8_t opacity)
{
    const TextEntry& e = text(label);
    const std::uint8_t alpha = mul(e.alpha, opacity);
    if (alpha == 0) return;
    for (const TextLine& line : e.lines) {
        const SDL_Color color{255, 255, 255, alpha};
        if (blitUpright(line.tex, world, line.rect, false, color)) continue;
        appendQuad(line.tex, world, line.rect, false, color, true);
        flush(line.tex);
    }
}

std::vector<Rect> SdlRenderer::textLineRects(const Label& label) const
{
    std::vector<Rect> out;
    if (auto it = labels_.find(&label); it != labels_.end()) {
        for (const TextLine& line : it->second.lines) out.push_back(line.rect);
    }
    return out;
}

void SdlRenderer::drawParticles(const ParticleSystem& system, const Affine& world, std::uint8_t opacity)
{
    const ParticleEmitter* emitter = system.emitter();
    if (emitter == nullptr) return;
    const auto particles = emitter->particles();
    if (particles.empty()) return;
    const ParticleConfig& config = emitter->config();
    const Tex& tex = particleTexture(system, config);
    if (tex.texture == nullptr) return;

    // Textures hold straight colour. A premultiplied source (1, 771 or 1, 1)
    // is the image times its alpha, tinted by the particle colour times its
    // alpha: c·a·r·α, exactly what the straight modes make of c·r at alpha
    // a·α. So every mode is one of SDL's own two, on every renderer alike.
    const SDL_BlendMode mode = config.blend == ParticleBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(tex.texture, mode);

    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    for (const Particle& p : particles) {
        const float half = p.size / 2;
        if (!(half > 0)) continue;
        const SDL_Color color{toByte(p.r), toByte(p.g), toByte(p.b), mul(toByte(p.a), opacity)};
        if (color.a == 0) continue;
        // The particle's own transform: its centre, then its rotation
        // (clockwise in a y-up space), then the node's.
        const float c = std::cos(-p.rotation * kDegrees), s = std::sin(-p.rotation * kDegrees);
        const Affine local{c, s, -s, c, p.pos.x, p.pos.y};
        appendQuad(tex, world * local, Rect(-half, -half, p.size, p.size), false, color);
    }
    flush(tex);
    // Sprites share the texture; the queued draw keeps the mode it was given.
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::drawHighlight(const Rect& box)
{
    // Design units: the gap between the box and the light ring, and each ring's width.
    constexpr float kGap = 3, kRing = 3;
    constexpr float kOut = kGap + 2 * kRing;
    const auto ring = [&](float outset, float width, SDL_Color c) {
        // Kept on the screen, the dark ring's outer edge at most at its edge:
        // a box at or past one (a panel along it) would show only its other sides.
        const float in = kOut - outset;
        const float left = std::max(box.minX() - outset, in), right = std::min(box.maxX() + outset, designWidth_ - in);
        const float bottom = std::max(box.minY() - outset, in), top = std::min(box.maxY() + outset, designHeight_ - in);
        const SDL_FPoint a = toPixels({left, top});
        const SDL_FPoint b = toPixels({right, bottom});
        const float wx = std::max(1.0f, std::round(width * sx_)), wy = std::max(1.0f, std::round(width * sy_));
        const float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
        const SDL_FRect sides[4] = {{x0, y0, x1 - x0, wy},
                                    {x0, y1 - wy, x1 - x0, wy},
                                    {x0, y0 + wy, wx, y1 - y0 - 2 * wy},
                                    {x1 - wx, y0 + wy, wx, y1 - y0 - 2 * wy}};
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectsF(renderer_, sides, 4);
    };
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    ring(kOut, kRing, SDL_Color{0, 0, 0, 255});
    ring(kGap + kRing, kRing, SDL_Color{255, 255, 255, 255});
}

void SdlRenderer::drawCover(float alpha)
{
    const std::uint8_t a = toByte(alpha);
    if (a == 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, a);
    SDL_RenderFillRect(renderer_, nullptr);
}

}  // namespace engine
