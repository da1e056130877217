/*
 * Describes a scene as a JSON array with one object per visited node, in draw order, so later
 * entries are drawn over earlier ones. Positions are put through each node's world transform,
 * which makes nodes with different parents comparable, while scale and rotation stay the node's
 * own.
 */
#include "hosts/headless/Dump.h"

#include "engine/actions/Action.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "hosts/headless/TraceWriter.h"

namespace headless {

using nlohmann::ordered_json;
using namespace engine;

namespace {

const char* typeName(const Node& n)
{
    switch (n.type()) {
    case NodeType::Layer: return "layer";
    case NodeType::Sprite: return "sprite";
    case NodeType::Label: return "label";
    case NodeType::Particles: return "particles";
    default: return "node";
    }
}

// The search starts at the node itself, so a game layer owns itself and a plain sprite belongs to
// its nearest ancestor with a game class name.
std::string ownerOf(const Node& n)
{
    for (const Node* p = &n; p != nullptr; p = p->getParent()) {
        if (auto c = p->gameClassName(); !c.empty()) return std::string(c);
    }
    return "Scene";
}

double r3(double v) { return TraceWriter::round3(v); }

}  // namespace

ordered_json dumpScene(Scene& scene)
{
    ordered_json nodes = ordered_json::array();
    scene.visitInDrawOrder([&](Node& n) {
        // Keys come out in the order they are assigned below, so moving a line changes the trace
        // text.
        ordered_json o = ordered_json::object();
        o["owner"] = ownerOf(n);
        o["type"] = typeName(n);
        if (n.type() == NodeType::Sprite) o["image"] = static_cast<Sprite&>(n).getImage();
        if (n.type() == NodeType::Label) o["text"] = static_cast<Label&>(n).getString();
        if (n.type() == NodeType::Particles) o["file"] = static_cast<ParticleSystem&>(n).getFile();
        const Size size = n.getContentSize();
        const Affine world = n.nodeToWorldTransform();
        // The anchor is a fraction of the size: (0.5, 0.5) on a 200 by 100 sprite is the local
        // point (100, 50), which is then taken to world coordinates.
        const Vec2 anchor = world.apply({n.getAnchorPoint().x * size.width, n.getAnchorPoint().y * size.height});
        o["x"] = r3(anchor.x);
        o["y"] = r3(anchor.y);
        const Rect box = world.applyToRect(Rect(0, 0, size.width, size.height));
        o["box"] = {r3(box.origin.x), r3(box.origin.y), r3(box.size.width), r3(box.size.height)};
        o["opacity"] = n.getOpacity();
        if (n.type() == NodeType::Label) {
            const Color4B c = static_cast<Label&>(n).getTextColor();
            o["color"] = {c.r, c.g, c.b, c.a};
        }
        o["scale"] = {r3(n.getScaleX()), r3(n.getScaleY())};
        o["rotation"] = r3(n.getRotation());
        o["z"] = n.getLocalZOrder();
        o["visible"] = n.isVisible();
        o["actions"] = n.getNumberOfRunningActions();
        nodes.push_back(std::move(o));
    });
    return nodes;
}

}  // namespace headless
