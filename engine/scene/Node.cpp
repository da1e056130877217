/*
 * Keeps the scene tree and passes entering, leaving and clean-up down through it. Children stay
 * sorted by z and then by arrival number, which is the order the drawing walk relies on. Adding a
 * child to a running parent enters it at once; removing one exits it, optionally cleans it up, and
 * only then unlinks it. A parent's RefPtr keeps its child alive, while the child's pointer back is
 * plain and is cleared when either the link or the parent goes. Transforms are computed from the
 * current fields at each call, with nothing cached.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/core/Trace.h"
#include "engine/director/Director.h"

namespace engine {

namespace {
// Shared by all nodes and only ever raised, so two siblings never tie on the same z.
std::uint64_t g_nextArrival = 1;
std::size_t g_live = 0;
}  // namespace

Node::Node() { ++g_live; }

std::size_t Node::liveCount() { return g_live; }

Node::~Node()
{
    --g_live;
    // A child held by another reference outlives this node and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
    if (listened_ && Director::exists()) Director::instance().eventDispatcher().removeListenersFor(this);
}

Node* Node::create() { return makeAutoreleased<Node>(); }

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int z)
{
    // A child that already has a parent is left where it is, not moved; remove it from the old
    // parent first.
    if (child == nullptr || child == this || child->parent_ != nullptr) return;
    child->z_ = z;
    // z_ and arrival_ must be set before insertSorted(), which sorts by them.
    child->arrival_ = g_nextArrival++;
    child->parent_ = this;
    insertSorted(RefPtr<Node>(child));
    if (auto cls = child->gameClassName(); !cls.empty() && trace()) trace()->added(cls, z);
    // Entered last, so that onEnter() finds the parent set and the node in its place among the
    // siblings.
    if (running_) child->onEnter();
}

void Node::insertSorted(RefPtr<Node> child)
{
    const auto key = [](const RefPtr<Node>& n) { return std::pair(n->z_, n->arrival_); };
    // Finds the first sibling with a greater key: with (0,5), (1,3) and (2,4) present, a new (1,9)
    // goes before (2,4).
    auto it = std::upper_bound(children_.begin(), children_.end(), child,
                               [&](const RefPtr<Node>& a, const RefPtr<Node>& b) { return key(a) < key(b); });
    children_.insert(it, std::move(child));
}

void Node::setLocalZOrder(int z)
{
    if (z == z_) return;
    if (parent_ == nullptr) {
        z_ = z;
        return;
    }
    Node* parent = parent_;
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const RefPtr<Node>& n) { return n.get() == this; });
    // Holds the node while erase() drops the parent's reference, which may be the last one.
    RefPtr<Node> self = *it;
    siblings.erase(it);
    z_ = z;
    // A new arrival number puts the node after the siblings already at its new z. Setting the same
    // z returns early above and keeps its place.
    arrival_ = g_nextArrival++;
    parent->insertSorted(std::move(self));
}

void Node::detachChild(std::size_t index, bool doCleanup)
{
    // Keeps the child alive to the end of the function, even if a callback removes it from the
    // list. Its parent stays set during onExit() and cleanup().
    RefPtr<Node> child = children_[index];
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    if (auto cls = child->gameClassName(); !cls.empty() && trace()) trace()->removed(cls, child->z_);
    child->parent_ = nullptr;
    // The index may have moved if onExit or cleanup changed the children.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Node::removeFromParent(bool doCleanup)
{
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup)
{
    if (child == nullptr || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(), [child](const RefPtr<Node>& n) { return n.get() == child; });
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), doCleanup);
}

// Removes from the back, so the remaining children need not shift. The list is checked again each
// round, so a child added by an onExit() is removed too.
void Node::removeAllChildren(bool doCleanup)
{
    while (!children_.empty()) detachChild(children_.size() - 1, doCleanup);
}

Affine Node::nodeToParentTransform() const
{
    // A virtual call: a label may have to lay out its text here.
    const Size size = getContentSize();
    const float ax = anchor_.x * size.width;
    const float ay = anchor_.y * size.height;
    // Clockwise rotation in a y-up space.
    const double rad = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(rad));
    const float sn = static_cast<float>(std::sin(rad));
    // A point maps to (a*x + c*y + tx, b*x + d*y + ty), scaled first and then rotated. At 90
    // degrees cs is 0 and sn is -1, so (1, 0) goes to (0, -1): right turns to down.
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Place the anchor point on the position.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    // For a 100 by 50 node at (200, 100), anchor 0.5, scale 2 and no rotation, the translation is
    // (100, 50), which puts its centre on the position.
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const
{
    Affine t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform is applied first and
    // the root's last.
    for (const Node* p = parent_; p != nullptr; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const
{
    const Size s = getContentSize();
    return nodeToParentTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

bool Node::hitTest(Vec2 p) const
{
    // The box would shrink to a line or a point, which still contains the points on its edges.
    if (scaleX_ == 0.0f || scaleY_ == 0.0f) return false;
    return getBoundingBox().contains(p);
}

Action* Node::runAction(std::unique_ptr<Action> action)
{
    // Taken before the move gives the action away; the caller gets a pointer it does not own, or
    // null for a null action.
    Action* raw = action.get();
    if (raw != nullptr) Director::instance().actionManager().add(this, std::move(action));
    return raw;
}

void Node::stopAllActions() { Director::instance().actionManager().stopAll(this); }

std::size_t Node::getNumberOfRunningActions() const
{
    // Cancelled or finished actions can still be in the list, so its size alone would count too
    // many.
    return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(),
                                                  [](const auto& a) { return !a->isCancelled() && !a->isDone(); }));
}

void Node::assetsChanged()
{
    for (const auto& child : children_) child->assetsChanged();
}

void Node::onEnter()
{
    running_ = true;
    // Children added during onEnter are entered by addChild itself.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // The loop goes by index because an onEnter() may add children and reallocate the vector;
        // the check keeps those from being entered twice.
        if (!children_[i]->running_) children_[i]->onEnter();
    }
}

void Node::onExit()
{
    // Cleared first, so that a child added during the exit is not entered.
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->running_) children_[i]->onExit();
    }
}

// Leaves running_ and the tree links alone, so the nodes stay attached with their actions,
// schedules and listeners gone.
void Node::cleanup()
{
    Director& d = Director::instance();
    d.actionManager().stopAll(this);
    d.scheduler().unscheduleAll(this);
    if (listened_) d.eventDispatcher().removeListenersFor(this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

Scene::Scene()
{
    // The window size is read once, at construction; a later change of it does not resize the
    // node.
    setContentSize(Director::instance().getWinSize());
}

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

Layer::Layer()
{
    setContentSize(Director::instance().getWinSize());
}

Layer* Layer::create() { return makeAutoreleased<Layer>(); }

}  // namespace engine
