/*
 * Binds listeners to nodes and delivers touches and keys to them, topmost node first. A beginning
 * touch asks the ranked touch listeners and records those that return true in claims_ under its
 * id; its later moves and its end go to that record alone. A listener is registered while owner_
 * is set. Delivery loops run over their own copy of the list and check that state again before
 * each call, because a handler may remove listeners or switch input off.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {

Vec2 Touch::getLocation() const { return Director::instance().convertToGL(location_); }

TouchListener* TouchListener::create() { return static_cast<TouchListener*>(makeAutoreleased<TouchListener>()); }
KeyListener* KeyListener::create() { return static_cast<KeyListener*>(makeAutoreleased<KeyListener>()); }

EventDispatcher::~EventDispatcher()
{
    // A listener can outlive the dispatcher through another reference; it must then report itself
    // unregistered instead of keeping a node pointer that is no longer maintained.
    for (auto& l : listeners_) l->owner_ = nullptr;
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    // A listener has one owner at a time. Adding one that is still registered does nothing, so it
    // must be removed before it can be bound to another node.
    if (listener == nullptr || node == nullptr || listener->owner_ != nullptr) return;
    listener->owner_ = node;
    node->markListened();
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener)
{
    if (listener == nullptr || listener->owner_ == nullptr) return;
    // Cleared before the erasing, so a delivery loop that still holds a reference skips this
    // listener.
    listener->owner_ = nullptr;
    std::erase_if(listeners_, [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
    for (auto& [id, list] : claims_) {
        std::erase_if(list, [listener](const RefPtr<TouchListener>& l) { return l.get() == listener; });
    }
}

void EventDispatcher::removeListenersFor(const Node* node)
{
    if (listeners_.empty()) return;
    for (auto& l : listeners_) {
        // The null owner_ doubles as the removal mark for both sweeps below.
        if (l->owner_ == node) l->owner_ = nullptr;
    }
    std::erase_if(listeners_, [](const RefPtr<EventListener>& l) { return l->owner_ == nullptr; });
    for (auto& [id, list] : claims_) {
        std::erase_if(list, [](const RefPtr<TouchListener>& l) { return l->owner_ == nullptr; });
    }
}

bool EventDispatcher::accepting() const
{
    // Asked again after handlers too: one that starts a scene change ends the delivery it was
    // called from.
    return enabled_ && !Director::instance().isInTransition();
}

void EventDispatcher::collect(bool touch, std::vector<RefPtr<EventListener>>& out) const
{
    out.clear();
    Scene* scene = Director::instance().getRunningScene();
    if (scene == nullptr) return;
    // Number the nodes in drawing order; the last drawn is asked first.
    std::unordered_map<const Node*, std::size_t> order;
    std::size_t counter = 0;
    scene->visitInDrawOrder([&](Node& n) { order.emplace(&n, counter++); });
    std::vector<std::pair<std::size_t, EventListener*>> ranked;
    for (const auto& l : listeners_) {
        const bool isTouch = dynamic_cast<TouchListener*>(l.get()) != nullptr;
        if (isTouch != touch) continue;
        Node* owner = l->owner_;
        if (owner == nullptr || !owner->isRunning()) continue;
        auto it = order.find(owner);
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, l.get());
    }
    // With nodes drawn 0, 1, 2 and listeners on 0 and 2, the one on 2 comes first. The stable sort
    // keeps listeners of the same node in the order they were added.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [rank, l] : ranked) out.emplace_back(l);
}

void EventDispatcher::touchBegan(int id, Vec2 viewLocation)
{
    // Done even while input is refused, so a reused id never inherits the claims of an earlier
    // touch.
    claims_.erase(id);
    if (!accepting()) return;
    std::vector<RefPtr<EventListener>> list;
    collect(true, list);
    Touch touch(id, viewLocation);
    for (auto& l : list) {
        auto* tl = static_cast<TouchListener*>(l.get());
        if (!tl->isRegistered() || !tl->isEnabled() || !tl->onTouchBegan) continue;
        if (!tl->owner()->isRunning()) continue;
        if (tl->onTouchBegan(touch)) {
            claims_[id].emplace_back(tl);
            // Swallowing takes effect only with a claim. A listener that returns false lets the
            // touch go on, and several that do not swallow can claim the same touch.
            if (tl->isSwallowTouches()) break;
        }
        if (!accepting()) break;  // a handler switched input off
    }
}

void EventDispatcher::routeClaimed(int id, Vec2 viewLocation, int phase)
{
    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    std::vector<RefPtr<TouchListener>> list = it->second;
    // Phase 0 is moved, 1 ended, 2 cancelled. The claim is dropped before the gate below, so a
    // finger lifted during a transition leaves nothing behind.
    if (phase != 0) claims_.erase(it);
    if (!accepting()) return;
    Touch touch(id, viewLocation);
    for (auto& tl : list) {
        if (!tl->isRegistered() || !tl->isEnabled() || !tl->owner()->isRunning()) continue;
        if (phase == 0 && tl->onTouchMoved) tl->onTouchMoved(touch);
        else if (phase == 1 && tl->onTouchEnded) tl->onTouchEnded(touch);
        else if (phase == 2 && tl->onTouchCancelled) tl->onTouchCancelled(touch);
        if (!accepting()) break;
    }
}

void EventDispatcher::touchMoved(int id, Vec2 p) { routeClaimed(id, p, 0); }
void EventDispatcher::touchEnded(int id, Vec2 p) { routeClaimed(id, p, 1); }
void EventDispatcher::touchCancelled(int id, Vec2 p) { routeClaimed(id, p, 2); }

void EventDispatcher::keyPressed(KeyCode key)
{
    if (!accepting()) return;
    std::vector<RefPtr<EventListener>> list;
    collect(false, list);
    for (auto& l : list) {
        auto* kl = static_cast<KeyListener*>(l.get());
        if (!kl->isRegistered() || !kl->isEnabled() || !kl->onKeyPressed) continue;
        // Keys are neither claimed nor swallowed: the handler returns nothing, and the listeners
        // below are asked as well.
        kl->onKeyPressed(key);
        if (!accepting()) break;
    }
}

void EventDispatcher::keyReleased(KeyCode key)
{
    if (!accepting()) return;
    std::vector<RefPtr<EventListener>> list;
    collect(false, list);
    for (auto& l : list) {
        auto* kl = static_cast<KeyListener*>(l.get());
        if (!kl->isRegistered() || !kl->isEnabled() || !kl->onKeyReleased) continue;
        kl->onKeyReleased(key);
        if (!accepting()) break;
    }
}

}  // namespace engine
