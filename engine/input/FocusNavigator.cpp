#include "engine/input/FocusNavigator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/Trace.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// The touch id of a focus tap: apart from the mouse's and the fingers'.
constexpr int kFocusTouch = 77;
// At most this many nodes are remembered to go back to.
constexpr std::size_t kChainLength = 8;

Vec2 centre(const Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

struct Walk {
    const std::unordered_map<const Node*, std::size_t>& listenerAt;  // owner -> index, topmost first
    const std::vector<bool>& deliverable;                            // by that index
    Size screen;
    std::vector<FocusTarget>& out;

    void visit(Node& node, const Affine& parentWorld, unsigned parentOpacity, std::size_t layer)
    {
        if (!node.isVisible()) return;
        const unsigned opacity = parentOpacity * node.getOpacity() / 255u;
        if (opacity == 0) return;
        if (node.getScaleX() == 0.0f || node.getScaleY() == 0.0f) return;
        if (auto it = listenerAt.find(&node); it != listenerAt.end()) layer = it->second;
        const Affine world = parentWorld * node.nodeToParentTransform();
        if (!node.focusName().empty() && layer < deliverable.size() && deliverable[layer]) {
            const Size s = node.getContentSize();
            const Rect box = world.applyToRect(Rect(0, 0, s.width, s.height));
            const Vec2 c = centre(box);
            if (c.x >= 0 && c.x <= screen.width && c.y >= 0 && c.y <= screen.height) {
                out.push_back(FocusTarget{&node, node.focusName(), box});
            }
        }
        for (const auto& child : node.getChildren()) visit(*child, world, opacity, layer);
    }
};

// Rows from the top (centres within half a box height of the row's first
// are on its row), each row from the left.
void readingOrder(std::vector<FocusTarget>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const FocusTarget& a, const FocusTarget& b) { return centre(a.box).y > centre(b.box).y; });
    std::size_t row = 0;
    for (std::size_t i = 1; i <= list.size(); ++i) {
        const bool ends = i == list.size() || [&] {
            const float tolerance = std::min(list[row].box.size.height, list[i].box.size.height) / 2;
            return centre(list[row].box).y - centre(list[i].box).y > tolerance;
        }();
        if (!ends) continue;
        std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(row), list.begin() + static_cast<std::ptrdiff_t>(i),
                         [](const FocusTarget& a, const FocusTarget& b) { return centre(a.box).x < centre(b.box).x; });
        row = i;
    }
}

bool inScene(const Node* wanted)
{
    Scene* scene = Director::instance().getRunningScene();
    if (scene == nullptr || wanted == nullptr) return false;
    bool found = false;
    scene->visitInDrawOrder([&](Node& n) { found = found || &n == wanted; });
    return found;
}

}  // namespace

std::vector<FocusTarget> FocusNavigator::targets() const
{
    std::vector<FocusTarget> out;
    Director& director = Director::instance();
    Scene* scene = director.getRunningScene();
    EventDispatcher& events = director.eventDispatcher();
    if (scene == nullptr || !events.isEnabled() || director.isInTransition()) return out;

    std::vector<RefPtr<EventListener>> listeners;
    events.touchListeners(listeners);
    std::unordered_map<const Node*, std::size_t> listenerAt;
    std::vector<bool> deliverable(listeners.size(), false);
    bool swallowed = false;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        const auto* l = static_cast<const TouchListener*>(listeners[i].get());
        listenerAt.emplace(l->owner(), i);  // the topmost of a node's listeners
        deliverable[i] = !swallowed && l->isEnabled() && static_cast<bool>(l->onTouchBegan);
        if (l->isEnabled() && l->isSwallowTouches()) swallowed = true;
    }
    Walk walk{listenerAt, deliverable, director.getWinSize(), out};
    walk.visit(*scene, Affine{}, 255, std::numeric_limits<std::size_t>::max());
    readingOrder(out);
    return out;
}

std::optional<FocusTarget> FocusNavigator::current(const std::vector<FocusTarget>& list) const
{
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
        for (const FocusTarget& t : list) {
            if (t.node == *it) return t;
        }
    }
    return std::nullopt;
}

void FocusNavigator::prune()
{
    std::erase_if(chain_, [](const Node* n) { return !inScene(n); });
}

void FocusNavigator::remember(Node* node)
{
    // What was focused after the one that shows now is forgotten with it.
    const std::vector<FocusTarget> list = targets();
    if (auto now = current(list)) {
        auto it = std::find(chain_.begin(), chain_.end(), now->node);
        chain_.erase(it, chain_.end());
    }
    std::erase(chain_, node);
    chain_.push_back(node);
    if (chain_.size() > kChainLength) chain_.erase(chain_.begin());
}

void FocusNavigator::report(const std::optional<FocusTarget>& now)
{
    const Node* node = now ? now->node : nullptr;
    const std::string name = now ? now->name : std::string();
    if (node == reported_ && name == reportedName_) return;
    reported_ = node;
    reportedName_ = name;
    if (TraceSink* sink = trace()) {
        if (now) sink->focus(now->name, now->box);
        else sink->focus(std::nullopt, Rect{});
    }
}

void FocusNavigator::sync()
{
    if (!shown_) return;
    prune();
    const std::vector<FocusTarget> list = targets();
    std::optional<FocusTarget> now = current(list);
    if (!now && !list.empty()) {
        chain_.push_back(list.front().node);
        if (chain_.size() > kChainLength) chain_.erase(chain_.begin());
        now = list.front();
    }
    report(now);
}

void FocusNavigator::move(FocusMove how)
{
    if (!shown_) {
        shown_ = true;
        prune();
        const std::vector<FocusTarget> list = targets();
        if (!current(list) && !list.empty()) {
            remember(how == FocusMove::Previous ? list.back().node : list.front().node);
        }
        sync();
        return;
    }
    sync();
    const std::vector<FocusTarget> list = targets();
    if (list.empty()) return;
    const std::optional<FocusTarget> now = current(list);
    if (!now) return;  // sync() focused the first one if there was any
    const auto at = static_cast<std::size_t>(
        std::find_if(list.begin(), list.end(), [&](const FocusTarget& t) { return t.node == now->node; }) - list.begin());
    Node* next = nullptr;
    if (how == FocusMove::Next) {
        next = list[(at + 1) % list.size()].node;
    } else if (how == FocusMove::Previous) {
        next = list[(at + list.size() - 1) % list.size()].node;
    } else {
        // The nearest target that way, off the line counting double.
        const Vec2 from = centre(now->box);
        float best = std::numeric_limits<float>::max();
        for (const FocusTarget& t : list) {
            if (t.node == now->node) continue;
            const Vec2 to = centre(t.box);
            const float dx = to.x - from.x, dy = to.y - from.y;
            float along = 0, across = 0;
            switch (how) {
            case FocusMove::Right: along = dx; across = dy; break;
            case FocusMove::Left: along = -dx; across = dy; break;
            case FocusMove::Up: along = dy; across = dx; break;
            default: along = -dy; across = dx; break;
            }
            // Within about 60 degrees of the way pressed.
            if (along <= 1.0f || std::fabs(across) > 2.0f * along) continue;
            const float score = along + 2.0f * std::fabs(across);
            if (score < best) {
                best = score;
                next = t.node;
            }
        }
        if (next == nullptr) return;
    }
    remember(next);
    sync();
}

bool FocusNavigator::tapAt(const FocusTarget& target)
{
    Director& director = Director::instance();
    const Vec2 c = centre(target.box);
    const Vec2 view(c.x, director.getWinSize().height - c.y);
    EventDispatcher& events = director.eventDispatcher();
    events.touchBegan(kFocusTouch, view);
    events.touchEnded(kFocusTouch, view);
    return true;
}

bool FocusNavigator::activateFocused()
{
    if (!shown_) {
        move(FocusMove::Next);
        return false;
    }
    sync();
    const std::optional<FocusTarget> now = current(targets());
    return now ? tapAt(*now) : false;
}

bool FocusNavigator::activate(const Node* node)
{
    for (const FocusTarget& t : targets()) {
        if (t.node != node) continue;
        if (shown_) {
            remember(t.node);
            sync();
        }
        return tapAt(t);
    }
    return false;
}

bool FocusNavigator::pickShortcut(char key)
{
    const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (const FocusTarget& t : targets()) {
        for (char s : t.node->focusShortcuts()) {
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(s))) == k) return activate(t.node);
        }
    }
    return false;
}

void FocusNavigator::hide()
{
    if (!shown_) return;
    shown_ = false;
    report(std::nullopt);
}

std::optional<FocusTarget> FocusNavigator::focused() const
{
    if (!shown_) return std::nullopt;
    return current(targets());
}

void FocusNavigator::clear()
{
    chain_.clear();
    shown_ = false;
    reported_ = nullptr;
    reportedName_.clear();
}

}  // namespace engine
