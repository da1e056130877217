/*
 * Changes nodes over time. ActionManager keeps the list of nodes that have actions and steps those
 * actions once per update; a timed action turns its elapsed time into a fraction from 0 to 1 and
 * applies it to its target. A step returns the time it did not use, which Sequence and Repeat hand
 * to what follows, so chains do not drift by part of a frame. Ended and cancelled actions are only
 * marked while an update runs, and compact() frees them afterwards.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

void Action::start(Node* target)
{
    target_ = target;
    // Clearing this lets Repeat run the same object again; a cancelled action stays cancelled.
    done_ = false;
}

void IntervalAction::start(Node* target)
{
    Action::start(target);
    elapsed_ = 0;
}

// Returns 0 while running and the overshoot on ending: with a duration of 0.5 and 0.49 elapsed, a
// dt of 0.02 applies t = 1 and returns 0.01.
double IntervalAction::step(double dt)
{
    if (done_) return dt;
    elapsed_ += dt;
    // Summed frame times can land a hair under the duration; the tolerance ends the action on that
    // frame rather than one later. The max below then keeps the leftover from being negative.
    const bool finished = elapsed_ + kTimeEpsilon >= duration_;
    const double t = finished || duration_ <= 0 ? 1.0 : elapsed_ / duration_;
    update(static_cast<float>(t));
    if (!finished) return 0;
    done_ = true;
    return std::max(0.0, elapsed_ - duration_);
}

// Gives 0 at t = 0 and 1 at t = 1 but passes 1 on the way: with an overshoot of 2, t = 0.5 gives
// 0.25 * 0.5 + 1 = 1.125.
float backOutCurve(float t, float overshoot)
{
    t -= 1.0f;
    return t * t * ((overshoot + 1.0f) * t + overshoot) + 1.0f;
}

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

class Delay final : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
};

class MoveTo final : public IntervalAction {
public:
    MoveTo(double d, Vec2 to, bool relative) : IntervalAction(d), to_(to), relative_(relative) {}
    void start(Node* t) override
    {
        IntervalAction::start(t);
        from_ = t->getPosition();
        // Worked out at each start, not at construction, so a repeated relative move goes on from
        // where the node stands: by 20 from 100 ends at 120, then at 140.
        end_ = relative_ ? from_ + to_ : to_;
    }
    void update(float t) override { target_->setPosition(lerp(from_.x, end_.x, t), lerp(from_.y, end_.y, t)); }

private:
    Vec2 to_, from_, end_;
    bool relative_;
};

class ScaleTo final : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void start(Node* t) override
    {
        IntervalAction::start(t);
        fromX_ = t->getScaleX();
        fromY_ = t->getScaleY();
    }
    void update(float t) override { target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo final : public IntervalAction {
public:
    RotateTo(double d, float deg) : IntervalAction(d), to_(deg) {}
    void start(Node* t) override
    {
        IntervalAction::start(t);
        from_ = std::fmod(t->getRotation(), 360.0f);
        // Turn the short way round.
        diff_ = std::fmod(to_ - from_, 360.0f);
        // From 350 to 10 the difference of -340 becomes 20, so the rotation ends at 370, not 10;
        // the fmod above folds that back at the next start.
        if (diff_ > 180) diff_ -= 360;
        if (diff_ < -180) diff_ += 360;
    }
    void update(float t) override { target_->setRotation(from_ + diff_ * t); }

private:
    float to_, from_ = 0, diff_ = 0;
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(double d, std::uint8_t o) : IntervalAction(d), to_(o) {}
    void start(Node* t) override
    {
        IntervalAction::start(t);
        from_ = t->getOpacity();
    }
    void update(float t) override
    {
        const float v = lerp(static_cast<float>(from_), static_cast<float>(to_), t);
        // Rounded, not truncated: half way from 0 to 255 is 127.5 and gives 128. The clamp comes
        // before the cast, which would wrap a value out of range.
        target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }

private:
    std::uint8_t to_, from_ = 255;
};

class Animate final : public IntervalAction {
public:
    Animate(std::vector<std::string> frames, double frameDelay)
        : IntervalAction(frameDelay * static_cast<double>(frames.size())), frames_(std::move(frames))
    {
    }
    void start(Node* t) override
    {
        IntervalAction::start(t);
        // No frame has index -1, so the first update after a restart sets the texture again even
        // if the index is the one last shown.
        shown_ = -1;
    }
    void update(float t) override
    {
        if (frames_.empty() || target_->type() != NodeType::Sprite) return;
        const auto n = static_cast<int>(frames_.size());
        // Frame k shows from k/n of the duration on; time is measured
        // exactly so that frame boundaries fall on whole frame delays.
        const double shown = duration_ > 0 ? std::min(elapsed_, duration_) / duration_ * n + kTimeEpsilon : n;
        // With four frames of 0.25 s, 0.5 s elapsed shows index 2. At the full duration the floor
        // gives 4, one past the end, hence the clamp.
        const int idx = std::clamp(static_cast<int>(std::floor(shown)), 0, n - 1);
        (void)t;
        if (idx != shown_) {
            shown_ = idx;
            static_cast<Sprite*>(target_)->setTexture(frames_[static_cast<std::size_t>(idx)]);
        }
    }

private:
    std::vector<std::string> frames_;
    int shown_ = -1;
};

class BackOut final : public IntervalAction {
public:
    // The base class is initialised before the members, so the duration is read while `inner`
    // still owns the action.
    BackOut(std::unique_ptr<IntervalAction> inner, float overshoot)
        : IntervalAction(inner->duration()), inner_(std::move(inner)), overshoot_(overshoot)
    {
    }
    void start(Node* t) override
    {
        IntervalAction::start(t);
        inner_->start(t);
    }
    // Only the inner update is called, not its step: the time is kept here. The end bypasses the
    // curve so that the inner action gets exactly 1.
    void update(float t) override { inner_->update(t >= 1.0f ? 1.0f : backOutCurve(t, overshoot_)); }

private:
    std::unique_ptr<IntervalAction> inner_;
    float overshoot_;
};

// Takes no time: the whole dt is handed back, so the next step of a sequence starts in the same
// frame. An empty function is skipped.
class Call final : public Action {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    double step(double dt) override
    {
        done_ = true;
        if (fn_) fn_();
        return dt;
    }

private:
    std::function<void()> fn_;
};

class RemoveSelf final : public Action {
public:
    double step(double dt) override
    {
        done_ = true;
        // The manager's own reference, taken in add(), keeps the target alive through this call
        // until compact() releases it.
        target_->removeFromParent(true);
        return dt;
    }
};

// Runs its steps one after another. Each is started only when the one before has ended, so it
// reads the node's state as that one left it. An empty sequence ends on its first step.
class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps))
    {
        for (auto& s : steps_) total_ += s->duration();
    }
    [[nodiscard]] double duration() const override { return total_; }
    void start(Node* t) override
    {
        Action::start(t);
        index_ = 0;
        if (!steps_.empty()) steps_[0]->start(t);
    }
    double step(double dt) override
    {
        double remaining = dt;
        while (index_ < steps_.size()) {
            // For steps of 0.1 and 0.2 s, a dt of 0.15 ends the first, and the second starts with
            // the remaining 0.05 in the same frame.
            remaining = steps_[index_]->step(remaining);
            // A step may have stopped this very action (a callback that stops
            // the node's actions or removes the node).
            if (cancelled_) return 0;
            if (!steps_[index_]->isDone()) return 0;
            if (++index_ < steps_.size()) steps_[index_]->start(target_);
        }
        done_ = true;
        return remaining;
    }

private:
    std::vector<ActionPtr> steps_;
    std::size_t index_ = 0;
    double total_ = 0;
};

// Restarts one inner action instead of copying it. Several passes fit in one frame: with an inner
// duration of 0.1, a dt of 0.25 makes two passes and puts 0.05 into the third.
class Repeat final : public Action {
public:
    Repeat(ActionPtr inner, std::uint64_t times) : inner_(std::move(inner)), times_(times) {}
    [[nodiscard]] double duration() const override { return inner_->duration() * static_cast<double>(times_); }
    void start(Node* t) override
    {
        Action::start(t);
        count_ = 0;
        // Zero repeats end here without starting the inner action; step() then hands its time back
        // untouched.
        if (times_ == 0) done_ = true;
        else inner_->start(t);
    }
    double step(double dt) override
    {
        if (done_) return dt;
        double remaining = dt;
        for (;;) {
            const double before = remaining;
            remaining = inner_->step(remaining);
            if (cancelled_) return 0;
            if (!inner_->isDone()) return 0;
            if (++count_ >= times_) {
                done_ = true;
                return remaining;
            }
            // Restarted before the check below, so that the next frame steps a fresh inner action
            // and not one already done.
            inner_->start(target_);
            // An inner action that takes no time would spin here for ever:
            // run it once per frame instead.
            if (remaining >= before && inner_->duration() <= 0) return 0;
        }
    }

private:
    ActionPtr inner_;
    std::uint64_t times_;
    std::uint64_t count_ = 0;
};

}  // namespace

namespace act {

std::unique_ptr<IntervalAction> delay(double s) { return std::make_unique<Delay>(s); }
std::unique_ptr<IntervalAction> moveTo(double s, Vec2 to) { return std::make_unique<MoveTo>(s, to, false); }
std::unique_ptr<IntervalAction> moveBy(double s, Vec2 by) { return std::make_unique<MoveTo>(s, by, true); }
std::unique_ptr<IntervalAction> scaleTo(double s, float k) { return std::make_unique<ScaleTo>(s, k, k); }
std::unique_ptr<IntervalAction> scaleTo(double s, float sx, float sy) { return std::make_unique<ScaleTo>(s, sx, sy); }
std::unique_ptr<IntervalAction> rotateTo(double s, float deg) { return std::make_unique<RotateTo>(s, deg); }
std::unique_ptr<IntervalAction> fadeTo(double s, std::uint8_t o) { return std::make_unique<FadeTo>(s, o); }
std::unique_ptr<IntervalAction> animate(std::vector<std::string> frames, double frameDelay)
{
    return std::make_unique<Animate>(std::move(frames), frameDelay);
}
std::unique_ptr<IntervalAction> backOut(std::unique_ptr<IntervalAction> inner, float overshoot)
{
    return std::make_unique<BackOut>(std::move(inner), overshoot);
}
ActionPtr call(std::function<void()> fn) { return std::make_unique<Call>(std::move(fn)); }
ActionPtr removeSelf() { return std::make_unique<RemoveSelf>(); }
ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_unique<Sequence>(std::move(steps)); }
ActionPtr repeat(ActionPtr inner, std::uint32_t times) { return std::make_unique<Repeat>(std::move(inner), times); }
ActionPtr repeatForever(ActionPtr inner)
{
    // For ever in practice: at 60 passes a second this count would last about ten billion years.
    return std::make_unique<Repeat>(std::move(inner), UINT64_MAX);
}

}  // namespace act

ActionManager::~ActionManager()
{
    for (Node* n : targets_) {
        n->actions_.clear();
        n->actionListed_ = false;
        // Released last, since this may free the node whose fields were just reset.
        n->release();
    }
}

// Takes one reference per listed node, however many actions it has; compact() or the destructor
// gives it back.
void ActionManager::add(Node* target, ActionPtr action)
{
    if (!target->actionListed_) {
        target->actionListed_ = true;
        target->retain();
        targets_.push_back(target);
    }
    Action* a = action.get();
    const Director& d = Director::instance();
    // Marks an action added during an update, for instance by a callback, so that this same update
    // does not step it.
    if (d.isUpdating()) a->bornInUpdate = d.updateNumber();
    target->actions_.push_back(std::move(action));
    a->start(target);
}

// Outside an update the actions are freed at once and the manager's reference goes with them, so
// the node may be gone on return if nothing else holds it.
void ActionManager::stopAll(Node* target)
{
    if (!target->actionListed_) return;
    if (updating_) {
        // An action of this node may be running right now: cancel, and let
        // the compaction after the update free them.
        for (auto& a : target->actions_) a->cancel();
        return;
    }
    for (auto& a : target->actions_) a->cancel();
    compact();
}

void ActionManager::update(double dt)
{
    updating_ = true;
    Scheduler& sched = Director::instance().scheduler();
    const std::uint64_t now = Director::instance().updateNumber();
    // Callbacks may append nodes and actions while this runs, which can move the vectors' storage:
    // hence indices and sizes read beforehand. Nothing is erased until the loops are over, so the
    // indices stay valid.
    const std::size_t n = targets_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Node* t = targets_[i];
        // Nodes that are not running or are paused keep their actions and elapsed time, and carry
        // on from there later.
        if (!t->isRunning() || sched.isTargetPaused(t)) continue;
        auto& acts = t->actions_;
        const std::size_t m = acts.size();
        for (std::size_t j = 0; j < m; ++j) {
            Action* a = acts[j].get();
            if (a->isCancelled() || a->isDone() || a->bornInUpdate == now) continue;
            a->step(dt);
        }
    }
    updating_ = false;
    compact();
}

// Frees ended and cancelled actions and closes the gaps in place, keeping the order: if B of A, B,
// C has none left, C moves to index 1 and the list shrinks to two.
void ActionManager::compact()
{
    std::size_t keep = 0;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Node* t = targets_[i];
        auto& acts = t->actions_;
        std::erase_if(acts, [](const ActionPtr& a) { return a->isCancelled() || a->isDone(); });
        if (acts.empty()) {
            // Reset before the release, which may free the node; a node that lives on is listed
            // and retained afresh by its next add().
            t->actionListed_ = false;
            t->release();
        } else {
            targets_[keep++] = t;
        }
    }
    targets_.resize(keep);
}

}  // namespace engine
