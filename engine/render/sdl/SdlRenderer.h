#pragma once
// The scene drawn with SDL2's 2D renderer: every node as textured triangles
// with its full world transform, the design space stretched over the output
// with the view's independent x and y factors, text rasterised at the output's
// pixel scale, particles as one quad each, and the fade cover.
//
// The same class draws the desktop window and the headless screenshots (a
// software renderer on a memory surface), so both show the same pixels.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_render.h>

#include "engine/render/RenderContext.h"

namespace engine {

class Director;
struct ParticleConfig;

class SdlRenderer final : public RenderContext {
public:
    // The renderer is not owned; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame: clears the output to black and maps the design space
    // of `design` units onto the renderer's whole output.
    void beginFrame(Size design);
    // Ends a frame: drops the text of labels not drawn for a few frames.
    void endFrame();
    // One whole frame of the director: the scene under the fade, the
    // keyboard focus's highlight, then the fade's cover. Does not present.
    void drawFrame(const Director& director);
    // The focus highlight around a box in design coordinates: a light ring
    // inside a dark one, so that it shows on any colour. Always whole on the
    // screen: at an edge of it the rings run along that edge, over the box.
    void drawHighlight(const Rect& box);

    void drawImage(std::string_view image, const Affine& world, Size size, bool flipX,
                   std::uint8_t opacity) override;
    void drawLabel(const Label& label, const Affine& world, std::uint8_t opacity) override;
    void drawParticles(const ParticleSystem& system, const Affine& world, std::uint8_t opacity) override;
    void drawCover(float alpha) override;

    // Decodes and uploads an image before it is first drawn (a host that
    // spreads the work of its first frames); false when it cannot be shown.
    bool preloadImage(std::string_view file) { return &texture(file) != &placeholder_; }
    // The same with the image already decoded by the caller (`decoded`, not
    // taken); a file already loaded is left as it is.
    bool preloadImage(std::string_view file, SDL_Surface* decoded);

    // Forgets every texture and rasterised text (the asset folders changed).
    void clearCaches();

    // Inspection, for tests and diagnostics.
    // Output pixels per design unit, horizontally and vertically.
    [[nodiscard]] float scaleX() const { return sx_; }
    [[nodiscard]] float scaleY() const { return sy_; }
    // The scale text is rasterised at.
    [[nodiscard]] float textScale() const { return sx_ > sy_ ? sx_ : sy_; }
    [[nodiscard]] std::size_t textureCount() const { return textures_.size(); }
    [[nodiscard]] std::size_t cachedLabelCount() const { return labels_.size(); }
    // How often any label's text was rasterised.
    [[nodiscard]] std::uint64_t rasterCount() const { return rasterCount_; }
    // Where the rasterised lines of `label` sit in its node space (design
    // units, y up), as its last draw placed them; empty when it has none.
    [[nodiscard]] std::vector<Rect> textLineRects(const Label& label) const;
    // The texture an image file, or a particle file's image, is drawn from
    // once it has been drawn; null before, or when the placeholder shows.
    [[nodiscard]] SDL_Texture* imageTexture(std::string_view image) const;
    [[nodiscard]] SDL_Texture* particleImageTexture(std::string_view particleFile) const;

private:
    // A texture and the size of the image in it (software renderers get a
    // spare texel row and column, see appendQuad).
    struct Tex {
        SDL_Texture* texture = nullptr;  // null: the placeholder is drawn instead
        int w = 0, h = 0;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct TextLine {
        Tex tex;
        Rect rect;  // node space, design units
    };
    struct TextEntry {
        std::uint64_t revision = 0;
        float scale = 0;
        std::uint64_t lastUsed = 0;
        std::uint8_t alpha = 255;
        std::vector<TextLine> lines;
    };

    const Tex& texture(std::string_view file);
    // The image a particle file draws with: its named file, or its embedded
    // image (decoded once per particle file), or the placeholder.
    const Tex& particleTexture(const ParticleSystem& system, const ParticleConfig& config);
    Tex embeddedTexture(const std::string& particleFile, const ParticleConfig& config);
    const Tex& placeholder();
    // `bleed`: an image's fully transparent texels take their neighbours'
    // colour first, so that filtering shows no dark fringe at its edges.
    Tex makeTexture(SDL_Surface* surface, SDL_ScaleMode mode, bool bleed = false);
    TextEntry& text(const Label& label);
    void rasterise(const Label& label, TextEntry& entry);
    static void releaseLines(TextEntry& entry);
    SDL_FPoint toPixels(Vec2 design) const { return {design.x * sx_, (designHeight_ - design.y) * sy_}; }
    // Adds the rectangle `rect` of a node's space, showing the whole texture,
    // to the pending triangles; flush() draws them. `snap` puts an upright
    // quad on whole pixels.
    void appendQuad(const Tex& tex, const Affine& world, const Rect& rect, bool flipX, SDL_Color color,
                    bool snap = false);
    void flush(const Tex& tex);
    // The software target's fast path: an upright quad (no rotation or
    // shear) as one scaled blit instead of triangles. False when the quad is
    // not upright, or on a GPU renderer, where triangles are as fast.
    bool blitUpright(const Tex& tex, const Affine& world, const Rect& rect, bool flipX, SDL_Color color);

    SDL_Renderer* renderer_;
    float sx_ = 1, sy_ = 1;
    float designWidth_ = 1136;
    float designHeight_ = 640;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterCount_ = 0;
    std::unordered_map<std::string, Tex, StringHash, std::equal_to<>> textures_;
    // Particle file to the key of its image in textures_.
    std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> particleImages_;
    // Keyed by address only: the entry never reads the label, and a new label
    // at a reused address has a revision never seen before.
    std::unordered_map<const Label*, TextEntry> labels_;
    Tex placeholder_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    bool software_ = false;
    int maxTextureSide_ = 1 << 30;
};

}  // namespace engine
