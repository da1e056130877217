#pragma once
// Touch and key listeners bound to nodes, asked in the order the nodes are
// drawn from the top down.

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

// One finger's touch. Locations are in view coordinates: design units with
// the origin at the top left, as a window reports them.
class Touch {
public:
    Touch(int id, Vec2 viewLocation) : id_(id), location_(viewLocation) {}
    [[nodiscard]] int getId() const { return id_; }
    [[nodiscard]] Vec2 getLocationInView() const { return location_; }
    // The same point in design coordinates (origin bottom left).
    [[nodiscard]] Vec2 getLocation() const;
    void setLocationInView(Vec2 p) { location_ = p; }

private:
    int id_;
    Vec2 location_;
};

enum class KeyCode { Back, Other };

class EventListener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    [[nodiscard]] Node* owner() const { return owner_; }
    [[nodiscard]] bool isRegistered() const { return owner_ != nullptr; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    Node* owner_ = nullptr;
    bool enabled_ = true;
};

// Touches one at a time: began claims a touch (returns true), and then moved
// and ended of that touch come to this listener.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    TouchListener() = default;
    std::function<bool(Touch&)> onTouchBegan;
    std::function<void(Touch&)> onTouchMoved;
    std::function<void(Touch&)> onTouchEnded;
    std::function<void(Touch&)> onTouchCancelled;
    void setSwallowTouches(bool on) { swallow_ = on; }
    [[nodiscard]] bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();
    KeyListener() = default;
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    // Scene-graph priority: the listener is asked when its node is in the
    // running scene, before the listeners of nodes drawn below it.
    void addListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeListener(EventListener* listener);
    void removeListenersFor(const Node* node);

    // The global switch: off, nothing reaches any listener.
    void setEnabled(bool on) { enabled_ = on; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    void touchBegan(int id, Vec2 viewLocation);
    void touchMoved(int id, Vec2 viewLocation);
    void touchEnded(int id, Vec2 viewLocation);
    void touchCancelled(int id, Vec2 viewLocation);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // The touch listeners of nodes in the running scene, in the order a
    // touch asks them: topmost first.
    void touchListeners(std::vector<RefPtr<EventListener>>& out) const { collect(true, out); }
    // Every listener, in the order they were added.
    [[nodiscard]] const std::vector<RefPtr<EventListener>>& listeners() const { return listeners_; }

    // Forgets every claimed touch (when the scene changes).
    void cancelClaims() { claims_.clear(); }
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

private:
    bool accepting() const;
    // Listeners of nodes in the running scene, topmost first.
    void collect(bool touch, std::vector<RefPtr<EventListener>>& out) const;
    void routeClaimed(int id, Vec2 viewLocation, int phase);

    std::vector<RefPtr<EventListener>> listeners_;
    std::unordered_map<int, std::vector<RefPtr<TouchListener>>> claims_;
    bool enabled_ = true;
};

}  // namespace engine
