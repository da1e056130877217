/*
 * Counts running time for one-shot callbacks and fires those that are due. Cancelling only marks
 * an entry; compact() later removes it and releases its target, and is held back while update()
 * walks the list.
 */
#include "engine/scheduler/Scheduler.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

Scheduler::~Scheduler()
{
    for (Entry& e : entries_) e.target->release();
}

void Scheduler::scheduleOnce(Node* target, std::string_view key, double delay, std::function<void()> fn)
{
    unschedule(target, key);
    target->retain();
    entries_.push_back(Entry{target, std::string(key), delay, 0.0, std::move(fn), false});
}

void Scheduler::unschedule(Node* target, std::string_view key)
{
    bool any = false;
    for (Entry& e : entries_) {
        if (!e.cancelled && e.target == target && e.key == key) e.cancelled = any = true;
    }
    if (any && !updating_) compact();
}

void Scheduler::unscheduleAll(Node* target)
{
    bool any = false;
    for (Entry& e : entries_) {
        if (!e.cancelled && e.target == target) e.cancelled = any = true;
    }
    // Also lifts a pause, so the set keeps no pointer to a node being cleaned up.
    paused_.erase(target);
    if (any && !updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, std::string_view key) const
{
    for (const Entry& e : entries_) {
        if (!e.cancelled && e.target == target && e.key == key) return true;
    }
    return false;
}

std::size_t Scheduler::pendingCount() const
{
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.cancelled ? 0 : 1;
    return n;
}

void Scheduler::update(double dt)
{
    updating_ = true;
    // Entries added by callbacks start counting from the next update.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].cancelled) continue;
        Node* t = entries_[i].target;
        // Time does not count while the target is off stage or paused; the entry waits with its
        // elapsed time kept.
        if (!t->isRunning() || isTargetPaused(t)) continue;
        entries_[i].elapsed += dt;
        // The tolerance covers rounding: ten steps of 0.1 add up to slightly less than 1.0.
        if (entries_[i].elapsed + kTimeEpsilon < entries_[i].delay) continue;
        // Marked before the call, so the callback can schedule the same key again as a fresh
        // entry.
        entries_[i].cancelled = true;
        // Moved out first, because an entry added by the callback may reallocate the vector and
        // move the function while it runs.
        std::function<void()> fn = std::move(entries_[i].fn);
        if (fn) fn();  // may add entries: do not hold references across it
    }
    updating_ = false;
    compact();
}

void Scheduler::compact()
{
    // Holds one item per cancelled entry, so a node with two of them is released twice, matching
    // its two retains.
    std::vector<Node*> released;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].cancelled) {
            released.push_back(entries_[i].target);
        } else {
            // Survivors slide down in their original order; the test avoids moving an entry onto
            // itself.
            if (keep != i) entries_[keep] = std::move(entries_[i]);
            ++keep;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(keep), entries_.end());
    // Releasing may destroy a node whose clean-up comes back here.
    for (Node* t : released) t->release();
}

}  // namespace engine
