#pragma once
// One-shot callbacks per target node, keyed so that a new schedule under the
// same key replaces a pending one, and a pause switch per target.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs fn once, `delay` seconds of running time from the next update on.
    // The target is kept alive until then.
    void scheduleOnce(Node* target, std::string_view key, double delay, std::function<void()> fn);
    void unschedule(Node* target, std::string_view key);
    void unscheduleAll(Node* target);
    [[nodiscard]] bool isScheduled(const Node* target, std::string_view key) const;

    // A paused target's schedules and actions stand still.
    void pauseTarget(Node* target) { paused_.insert(target); }
    void resumeTarget(Node* target) { paused_.erase(target); }
    [[nodiscard]] bool isTargetPaused(const Node* target) const { return paused_.count(target) != 0; }

    void update(double dt);
    [[nodiscard]] std::size_t pendingCount() const;

private:
    struct Entry {
        Node* target;  // holds a reference
        std::string key;
        double delay;
        double elapsed;
        std::function<void()> fn;
        bool cancelled;
    };
    void compact();

    std::vector<Entry> entries_;
    std::unordered_set<const Node*> paused_;
    bool updating_ = false;
};

}  // namespace engine
