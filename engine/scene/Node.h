#pragma once
// The scene graph's node: a transform, children ordered by z and by adding
// order, opacity and visibility, and the hooks through which it runs actions,
// scheduled callbacks and input listeners.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class RenderContext;

enum class NodeType { Node, Layer, Scene, Sprite, Label, Particles };

class Node : public Ref {
public:
    static Node* create();
    // Nodes alive in the process (leak checks between games).
    [[nodiscard]] static std::size_t liveCount();

    // Hierarchy. A parent holds a reference to each child.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    [[nodiscard]] Node* getParent() const { return parent_; }
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    [[nodiscard]] int getLocalZOrder() const { return z_; }
    void setLocalZOrder(int z);
    [[nodiscard]] std::uint64_t arrivalOrder() const { return arrival_; }

    // Geometry, in the parent's space unless said otherwise.
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    [[nodiscard]] Vec2 getPosition() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    [[nodiscard]] Vec2 getAnchorPoint() const { return anchor_; }
    void setContentSize(Size s) { contentSize_ = s; }
    [[nodiscard]] virtual Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    [[nodiscard]] float getRotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    [[nodiscard]] bool isVisible() const { return visible_; }
    // The node's own opacity; what it shows is multiplied by its parents'.
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    [[nodiscard]] std::uint8_t getOpacity() const { return opacity_; }

    [[nodiscard]] Affine nodeToParentTransform() const;
    [[nodiscard]] Affine nodeToWorldTransform() const;
    [[nodiscard]] Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The content rectangle in the parent's space.
    [[nodiscard]] Rect getBoundingBox() const;
    // Whether a touch at p, in the parent's space, is on this node: inside
    // its bounding box, edges included. A node scaled to 0 on either axis is
    // not there to be touched, not even on its own position point.
    [[nodiscard]] bool hitTest(Vec2 p) const;

    // Actions: run until done, or until stopped.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // Life in a running scene: actions, schedules and listeners of a node
    // work only between onEnter and onExit.
    [[nodiscard]] bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and schedules and removes listeners, for the whole subtree.
    void cleanup();

    // The asset files may have changed (a package arrived): every node of
    // the subtree takes up what it shows again (a sprite its image's size, a
    // label its layout).
    virtual void assetsChanged();

    // Non-empty for the game's own layer classes (the trace names them).
    [[nodiscard]] virtual std::string_view gameClassName() const { return {}; }
    [[nodiscard]] virtual NodeType type() const { return NodeType::Node; }

    // Children in drawing order are kept sorted; this walks them with a
    // callback per node, parents before children with z >= 0.
    template <class F>
    void visitInDrawOrder(F&& f)
    {
        std::size_t i = 0;
        for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visitInDrawOrder(f);
        f(*this);
        for (; i < children_.size(); ++i) children_[i]->visitInDrawOrder(f);
    }

    // Drawing of the node's own content with its world transform.
    virtual void draw(RenderContext&, const Affine&, std::uint8_t) {}

    // Set by the event dispatcher once a listener is bound to this node, so
    // that clean-up of the many nodes without one costs nothing.
    void markListened() { listened_ = true; }
    [[nodiscard]] bool isListened() const { return listened_; }

    // Keyboard and gamepad focus: what the game calls a button, so that the
    // focus navigator can reach it (empty: not focusable), and the keys that
    // pick it directly ("a1": A or 1). Data only; a tap decides what happens.
    void setFocusName(std::string name) { focusName_ = std::move(name); }
    [[nodiscard]] const std::string& focusName() const { return focusName_; }
    void setFocusShortcuts(std::string keys) { focusShortcuts_ = std::move(keys); }
    [[nodiscard]] const std::string& focusShortcuts() const { return focusShortcuts_; }
    // Where the focus lands when it arrives and nothing the player chose is
    // reachable (a popup opens, the first key press), ahead of the reading
    // order: the safe answer of a question that cannot be undone.
    void setFocusFirst(bool first) { focusFirst_ = first; }
    [[nodiscard]] bool focusFirst() const { return focusFirst_; }
    // For a listener (the page's copy of the screen for a screen reader),
    // beside the focus name: a switch's position (none: not a switch), a
    // state that the picture shows and the name does not ("used"), and texts
    // drawn in this subtree that say nothing on their own (an option's
    // letter once the option has gone). Data only.
    void setAccessPressed(std::optional<bool> pressed) { accessPressed_ = pressed; }
    [[nodiscard]] std::optional<bool> accessPressed() const { return accessPressed_; }
    void setAccessState(std::string state) { accessState_ = std::move(state); }
    [[nodiscard]] const std::string& accessState() const { return accessState_; }
    void setAccessHidden(bool hidden) { accessHidden_ = hidden; }
    [[nodiscard]] bool isAccessHidden() const { return accessHidden_; }

    Node();

protected:
    ~Node() override;

private:
    friend class ActionManager;

    void insertSorted(RefPtr<Node> child);
    void detachChild(std::size_t index, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    std::vector<std::unique_ptr<Action>> actions_;
    std::string focusName_;
    std::string focusShortcuts_;
    bool focusFirst_ = false;
    std::string accessState_;
    std::optional<bool> accessPressed_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    std::uint8_t opacity_ = 255;
    bool visible_ = true;
    bool running_ = false;
    bool actionListed_ = false;
    bool listened_ = false;
    bool accessHidden_ = false;
};

// A full-screen node: the root of what the director shows.
class Scene : public Node {
public:
    static Scene* create();
    Scene();
    [[nodiscard]] NodeType type() const override { return NodeType::Scene; }
};

// A full-screen container; the game's screens and popups derive from it.
class Layer : public Node {
public:
    static Layer* create();
    Layer();
    [[nodiscard]] NodeType type() const override { return NodeType::Layer; }
};

// create() for engine node types: a ready, auto-released object.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args)
{
    T* obj = new T(std::forward<Args>(args)...);
    obj->autorelease();
    return obj;
}

}  // namespace engine
