#pragma once
// Actions: timed changes of a node, composed into sequences and repeats.
//
// Time is exact: a step hands back the time it did not use, so a sequence
// passes the remainder to its next step and long chains never drift, and an
// action completes in the same update in which its duration is reached.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Node;

// Durations are compared with this slack so that sums of float-stored
// seconds and of 1/60 s frames meet where they should.
inline constexpr double kTimeEpsilon = 1e-5;

class Action {
public:
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Binds the action to its target and resets it; called when it starts.
    virtual void start(Node* target);
    // Advances by dt seconds; returns the part of dt left over once done.
    virtual double step(double dt) = 0;
    [[nodiscard]] virtual double duration() const { return 0; }

    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] bool isCancelled() const { return cancelled_; }
    void cancel() { cancelled_ = true; }
    [[nodiscard]] Node* target() const { return target_; }
    Action() = default;

    // The update in which the action was started, when it was started inside
    // one: it begins counting with the next update, like a schedule.
    std::uint64_t bornInUpdate = 0;

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    bool cancelled_ = false;
};

// An action spread over a duration, driven by normalised time 0..1.
class IntervalAction : public Action {
public:
    void start(Node* target) override;
    double step(double dt) override;
    [[nodiscard]] double duration() const override { return duration_; }
    // t in 0..1.
    virtual void update(float t) = 0;
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}

protected:
    double duration_;
    double elapsed_ = 0;
};

using ActionPtr = std::unique_ptr<Action>;

// Factories. Each returns a new action for Node::runAction or for a composite.
namespace act {

std::unique_ptr<IntervalAction> delay(double seconds);
std::unique_ptr<IntervalAction> moveTo(double seconds, Vec2 to);
std::unique_ptr<IntervalAction> moveBy(double seconds, Vec2 by);
std::unique_ptr<IntervalAction> scaleTo(double seconds, float s);
std::unique_ptr<IntervalAction> scaleTo(double seconds, float sx, float sy);
std::unique_ptr<IntervalAction> rotateTo(double seconds, float degrees);
std::unique_ptr<IntervalAction> fadeTo(double seconds, std::uint8_t opacity);
// Shows the image files in turn on a sprite, `frameDelay` seconds each.
std::unique_ptr<IntervalAction> animate(std::vector<std::string> frames, double frameDelay);
// Back-out easing: overshoots the target slightly and settles.
std::unique_ptr<IntervalAction> backOut(std::unique_ptr<IntervalAction> inner, float overshoot = 1.70158f);

ActionPtr call(std::function<void()> fn);
ActionPtr removeSelf();
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr repeat(ActionPtr inner, std::uint32_t times);
ActionPtr repeatForever(ActionPtr inner);

// sequence(a, b, c, ...) without building the vector by hand.
template <class... A>
ActionPtr seq(A&&... steps)
{
    std::vector<ActionPtr> v;
    v.reserve(sizeof...(steps));
    (v.push_back(ActionPtr(std::forward<A>(steps))), ...);
    return sequence(std::move(v));
}

}  // namespace act

// Easing curve of backOut, exposed for tests.
float backOutCurve(float t, float overshoot = 1.70158f);

// Runs every running node's actions once a frame.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void add(Node* target, ActionPtr action);
    void stopAll(Node* target);
    void update(double dt);
    [[nodiscard]] std::size_t targetCount() const { return targets_.size(); }

private:
    void compact();
    std::vector<Node*> targets_;  // each holds a reference
    bool updating_ = false;
};

}  // namespace engine
