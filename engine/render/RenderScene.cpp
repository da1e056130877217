/*
 * Draws a node tree depth first: renderScene starts at the root with the identity and full
 * opacity, and visit hands each node's combined transform and opacity on to its children.
 */
#include "engine/render/RenderContext.h"

#include "engine/scene/Node.h"

namespace engine {

bool onScreen(const Affine& world, Size content, Size screen)
{
    const Rect r = world.applyToRect(Rect(0, 0, content.width, content.height));
    // Strict comparisons: a rectangle that only touches an edge does not overlap.
    return r.maxX() > 0 && r.minX() < screen.width && r.maxY() > 0 && r.minY() < screen.height;
}

namespace {

void visit(Node& node, const Affine& parentWorld, unsigned parentOpacity, RenderContext& ctx, Size screen)
{
    if (!node.isVisible()) return;
    // Multiplied before dividing: 128 under 128 gives 16384 / 255 = 64.
    const unsigned opacity = parentOpacity * node.getOpacity() / 255u;
    if (opacity == 0) return;  // cascaded: nothing below can show either
    if (node.getScaleX() == 0.0f || node.getScaleY() == 0.0f) return;
    const Affine world = parentWorld * node.nodeToParentTransform();
    const auto& children = node.getChildren();
    std::size_t i = 0;
    // Children below zero go behind the node itself. The same index then resumes with the rest,
    // which relies on the list being in z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(*children[i], world, opacity, ctx, screen);
    }
    node.draw(ctx, world, static_cast<std::uint8_t>(opacity));
    for (; i < children.size(); ++i) visit(*children[i], world, opacity, ctx, screen);
}

}  // namespace

void renderScene(Scene& scene, RenderContext& ctx, Size screen)
{
    visit(scene, Affine{}, 255, ctx, screen);
}

}  // namespace engine
