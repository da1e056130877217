#include "engine/input/FocusNavigator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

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

// One walk of the running scene in drawing order, as the event dispatcher
// ranks listeners: where each listening node is drawn, and the named nodes
// that show, with the nearest listening node at or above each.
struct Walk {
    const std::vector<const Node*>& owners;  // nodes with a touch listener
    Size screen;
    std::vector<std::size_t> ownerRank;      // by owner, drawing order; npos: not drawn
    struct Candidate {
        FocusTarget target;
        // An index into owners, or npos when neither the node nor a parent listens.
        std::size_t owner;
    };
    std::vector<Candidate> candidates;
    std::size_t counter = 0;

    void visit(Node& node, const Affine& parentWorld, unsigned parentOpacity, bool shown, std::size_t owner)
    {
        // Hidden nodes still count: their listeners are asked all the same.
        const unsigned opacity = parentOpacity * node.getOpacity() / 255u;
        // A node that an action is scaling passes through 0 on its way (a
        // button that pulses): it stays where it is, and so does the focus.
        const bool scaled = (node.getScaleX() != 0.0f && node.getScaleY() != 0.0f) ||
                            node.getNumberOfRunningActions() > 0;
        shown = shown && node.isVisible() && opacity > 0 && scaled;
        const Affine world = shown ? parentWorld * node.nodeToParentTransform() : Affine{};
        const auto listening = std::find(owners.begin(), owners.end(), &node);
        const std::size_t self = listening == owners.end() ? std::string::npos
                                                           : static_cast<std::size_t>(listening - owners.begin());
        if (self != std::string::npos) owner = self;
        const auto& children = node.getChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            visit(*children[i], world, opacity, shown, owner);
        }
        const std::size_t rank = counter++;
        if (self != std::string::npos) ownerRank[self] = rank;
        if (shown && owner != std::string::npos && !node.focusName().empty()) {
            const Size s = node.getContentSize();
            const Rect box = world.applyToRect(Rect(0, 0, s.width, s.height));
            const Vec2 c = centre(box);
            if (c.x >= 0 && c.x <= screen.width && c.y >= 0 && c.y <= screen.height) {
                candidates.push_back({FocusTarget{&node, node.focusName(), box}, owner});
            }
        }
        for (; i < children.size(); ++i) visit(*children[i], world, opacity, shown, owner);
    }
};

// Rows from the top (centres within half a box height of the row's first
// are on its row), each row from the left.
void readingOrder(std::vector<FocusTarget>& list)
{
    // The y axis points up here, so the larger y comes first.
    std::stable_sort(list.begin(), list.end(),
                     [](const FocusTarget& a, const FocusTarget& b) { return centre(a.box).y > centre(b.box).y; });
    std::size_t row = 0;
    for (std::size_t i = 1; i <= list.size(); ++i) {
        // Compared with the first target of the row, not the previous one, so a slowly sloping
        // line cannot stretch a row without end. With heights 40 and 60 the tolerance is 20: a
        // centre 15 lower stays on the row, one 25 lower starts the next. The test for the end of
        // the list comes first because list[i] does not exist there; it closes the last row.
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


// Where the focus lands when nothing remembered is reachable: the target
// marked to come first, else the first (or, going backwards, the last).
const FocusTarget& landing(const std::vector<FocusTarget>& list, bool backwards)
{
    for (const FocusTarget& t : list) {
        if (t.node->focusFirst()) return t;
    }
    return backwards ? list.back() : list.front();
}

}  // namespace

FocusNavigator::FocusNavigator() = default;
FocusNavigator::~FocusNavigator() = default;

std::vector<FocusTarget> FocusNavigator::targets() const
{
    std::vector<FocusTarget> out;
    Director& director = Director::instance();
    Scene* scene = director.getRunningScene();
    EventDispatcher& events = director.eventDispatcher();
    // The same gates as the dispatcher's: while a tap would be dropped there are no targets.
    if (scene == nullptr || !events.isEnabled() || director.isInTransition()) return out;

    // The touch listeners of running nodes: a few per screen.
    std::vector<const Node*> owners;
    std::vector<const TouchListener*> listeners;
    for (const auto& l : events.listeners()) {
        const auto* touch = dynamic_cast<const TouchListener*>(l.get());
        if (touch == nullptr || touch->owner() == nullptr || !touch->owner()->isRunning()) continue;
        if (std::find(owners.begin(), owners.end(), touch->owner()) != owners.end()) continue;  // the first one
        // The two lists grow together, so one index stands for a node and its listener in all that
        // follows.
        owners.push_back(touch->owner());
        listeners.push_back(touch);
    }
    if (owners.empty()) return out;
    // The walk refers to owners without copying it, so that list must stay as it is from here on.
    Walk walk{owners, director.getWinSize(), std::vector<std::size_t>(owners.size(), std::string::npos), {}, 0};
    walk.visit(*scene, Affine{}, 255, true, std::string::npos);

    // A tap asks the listeners topmost first; an enabled swallowing one
    // keeps it from every listener below.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < owners.size(); ++k) {
        // An owner the walk did not meet is not drawn in the running scene, and a tap would not
        // ask it.
        if (walk.ownerRank[k] != std::string::npos) order.push_back(k);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return walk.ownerRank[a] > walk.ownerRank[b]; });
    std::vector<bool> deliverable(owners.size(), false);
    bool swallowed = false;
    for (std::size_t k : order) {
        const TouchListener* l = listeners[k];
        // Decided before the listener's own swallowing is counted, so it blocks those below but
        // not itself.
        deliverable[k] = !swallowed && l->isEnabled() && static_cast<bool>(l->onTouchBegan);
        // Whether a listener would claim the tap is not known without sending one, so any enabled
        // swallowing listener is taken to block the rest.
        if (l->isEnabled() && l->isSwallowTouches()) swallowed = true;
    }
    for (const auto& c : walk.candidates) {
        if (deliverable[c.owner]) out.push_back(c.target);
    }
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
    for (const FocusTarget& t : list) {
        if (t.node == fallback_) return t;
    }
    return std::nullopt;
}

void FocusNavigator::prune()
{
    if (chain_.empty() && fallback_ == nullptr) return;
    std::vector<const Node*> live;
    bool fallbackLive = false;
    if (Scene* scene = Director::instance().getRunningScene()) {
        scene->visitInDrawOrder([&](Node& n) {
            if (std::find(chain_.begin(), chain_.end(), &n) != chain_.end()) live.push_back(&n);
            fallbackLive = fallbackLive || &n == fallback_;
        });
    }
    std::erase_if(chain_, [&](const Node* n) { return std::find(live.begin(), live.end(), n) == live.end(); });
    if (!fallbackLive) fallback_ = nullptr;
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
    fallback_ = nullptr;
}

void FocusNavigator::report(const std::optional<FocusTarget>& now)
{
    const Node* node = now ? now->node : nullptr;
    const std::string name = now ? now->name : std::string();
    // sync() runs after every update, so without this test the trace would get the same focus
    // every frame. The name is compared too, since a node can be given another one.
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
    if (now && std::find(chain_.begin(), chain_.end(), now->node) != chain_.end()) {
        fallback_ = nullptr;  // a node the player chose is back
    } else if (!now && !list.empty()) {
        // Held for the player's nodes while none of them is reachable; it
        // is no choice of theirs, so the first of them back takes over.
        now = landing(list, false);
        fallback_ = now->node;
    }
    report(now);
    shownTarget_ = now;
    shownNode_ = now ? now->node : nullptr;
}

void FocusNavigator::move(FocusMove how)
{
    ++playerMoves_;
    if (!shown_) {
        shown_ = true;
        prune();
        const std::vector<FocusTarget> list = targets();
        if (!current(list) && !list.empty()) remember(landing(list, how == FocusMove::Previous).node);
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
    // The dispatcher takes points measured from the top: with a height of 640, a centre at y 600
    // is sent as 40.
    const Vec2 view(c.x, director.getWinSize().height - c.y);
    EventDispatcher& events = director.eventDispatcher();
    events.touchBegan(kFocusTouch, view);
    // If the began handler started a scene change or switched input off, this only drops the claim
    // and the ended handler is not called.
    events.touchEnded(kFocusTouch, view);
    // Says that a tap was sent, not that a listener claimed it.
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
        // A hidden focus stays hidden: the tap is sent without showing or remembering the node.
        if (shown_) {
            remember(t.node);
            sync();
        }
        return tapAt(t);
    }
    return false;
}

bool FocusNavigator::focusOn(const Node* node)
{
    const std::vector<FocusTarget> list = targets();
    const auto it = std::find_if(list.begin(), list.end(), [&](const FocusTarget& t) { return t.node == node; });
    if (it == list.end()) return false;
    shown_ = true;
    prune();
    remember(it->node);
    sync();
    return true;
}

bool FocusNavigator::pickShortcut(char key)
{
    // The cast comes first because tolower is undefined for a negative char.
    const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (const FocusTarget& t : targets()) {
        for (char s : t.node->focusShortcuts()) {
            // When two targets share a key, the first in reading order gets it.
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(s))) == k) return activate(t.node);
        }
    }
    return false;
}

void FocusNavigator::hide()
{
    if (!shown_) return;
    shown_ = false;
    shownTarget_.reset();
    shownNode_ = nullptr;
    // Also resets what was last reported, so showing the same node again is reported anew. chain_
    // is kept, and the next move returns to it.
    report(std::nullopt);
}

std::optional<FocusTarget> FocusNavigator::focused() const
{
    return shown_ ? shownTarget_ : std::nullopt;
}

void FocusNavigator::clear()
{
    chain_.clear();
    fallback_ = nullptr;
    shown_ = false;
    shownTarget_.reset();
    shownNode_ = nullptr;
    reported_ = nullptr;
    reportedName_.clear();
}

}  // namespace engine
