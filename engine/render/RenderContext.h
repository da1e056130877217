#pragma once
// What a drawing backend provides to the scene graph, and the walk that
// draws a scene through it.

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Label;
class ParticleSystem;
class Node;
class Scene;

class RenderContext {
public:
    virtual ~RenderContext() = default;
    // The image file `image` stretched over the rectangle (0,0)-(size) of a
    // node whose node-to-world transform is `world` (design units, y up).
    virtual void drawImage(std::string_view image, const Affine& world, Size size, bool flipX,
                           std::uint8_t opacity) = 0;
    virtual void drawLabel(const Label& label, const Affine& world, std::uint8_t opacity) = 0;
    virtual void drawParticles(const ParticleSystem& system, const Affine& world, std::uint8_t opacity) = 0;
    // Black over everything (fades between scenes), 0..1.
    virtual void drawCover(float alpha) = 0;
};

// Draws the scene in z and adding order with each node's full transform and
// its opacity multiplied down the tree. Skips what cannot show: invisible or
// fully transparent subtrees, zero-scale nodes and content off the screen.
void renderScene(Scene& scene, RenderContext& ctx, Size screen);

// Whether content of the given size, placed by `world`, overlaps the screen.
[[nodiscard]] bool onScreen(const Affine& world, Size content, Size screen);

}  // namespace engine
