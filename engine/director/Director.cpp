/*
 * Owns the running scene and drives each frame: scheduler, actions, per-node updates, then the
 * fade, the focus and the release pool. During a fade both scenes are held: running_ is already
 * the new one, while outgoing_ exits only in finishTransition(). Drawing switches between them at
 * the midpoint, when the cover is complete.
 */
#include "engine/director/Director.h"

#include <algorithm>

#include "engine/core/Trace.h"

namespace engine {

namespace {
Director* g_director = nullptr;
}

Director& Director::instance()
{
    if (g_director == nullptr) g_director = new Director();
    return *g_director;
}

bool Director::exists() { return g_director != nullptr; }

void Director::shutdown()
{
    // The pointer is cleared only after the delete, so code run by scenes as they exit still
    // reaches this director through instance().
    delete g_director;
    g_director = nullptr;
}

void Director::reset()
{
    shutdown();
    instance();
}

Director::Director() = default;

Director::~Director()
{
    focus_.clear();
    releasePool().drain();
    if (outgoing_) outgoing_->onExit();
    if (running_) running_->onExit();
    outgoing_ = nullptr;
    running_ = nullptr;
    frameUpdates_.clear();
    // Exiting scenes may hand over more objects, hence a second drain.
    releasePool().drain();
}

void Director::setDesignResolution(Size design)
{
    design_ = design;
    if (view_) view_->setDesignResolution(design);
}

// A scene is named after its first child with a non-empty game class name.
std::string Director::sceneName(Scene* scene)
{
    for (const auto& c : scene->getChildren()) {
        if (auto n = c->gameClassName(); !n.empty()) return std::string(n);
    }
    return "Scene";
}

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) return;
    if (running_) {
        replaceScene(scene, 0);
        return;
    }
    running_ = scene;
    if (trace()) trace()->scene(sceneName(scene));
    scene->onEnter();
}

void Director::replaceScene(Scene* scene, float fadeSeconds)
{
    if (scene == nullptr || scene == running_.get()) return;
    // Only one outgoing scene can be kept, so a fade still under way is completed at once.
    if (outgoing_) finishTransition();
    RefPtr<Scene> keep(scene);
    const std::string name = sceneName(scene);
    if (trace() && fadeSeconds > 0) trace()->transition(name, fadeSeconds);
    outgoing_ = running_;
    running_ = scene;
    events_.cancelClaims();
    if (trace()) trace()->scene(name);
    scene->onEnter();
    if (fadeSeconds > 0 && outgoing_) {
        transitionTotal_ = fadeSeconds;
        transitionElapsed_ = 0;
        // A fade begun inside an update starts counting with the next one.
        transitionFresh_ = updating_;
    } else {
        finishTransition();
    }
}

void Director::finishTransition()
{
    // Taken out of the member before onExit() runs, so that code called from there sees no
    // transition; the local reference keeps the scene alive until cleanup() is done.
    RefPtr<Scene> old = outgoing_;
    outgoing_ = nullptr;
    transitionTotal_ = 0;
    transitionElapsed_ = 0;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    events_.cancelClaims();
}

// Rises to 1 at the midpoint and falls again: in a 2 second fade it is 0.5 at 0.5 s, 1 at 1 s and
// 0.5 at 1.5 s.
float Director::transitionCover() const
{
    if (transitionTotal_ <= 0) return 0;
    const double half = transitionTotal_ / 2;
    const double t = transitionElapsed_;
    const double cover = t < half ? t / half : (transitionTotal_ - t) / half;
    return static_cast<float>(std::clamp(cover, 0.0, 1.0));
}

Scene* Director::sceneToDraw() const
{
    if (outgoing_ && transitionElapsed_ < transitionTotal_ / 2) return outgoing_.get();
    return running_.get();
}

void Director::pause()
{
    if (paused_) return;
    paused_ = true;
    if (trace()) trace()->pause();
}

void Director::resume()
{
    if (!paused_) return;
    paused_ = false;
    if (trace()) trace()->resume();
}

void Director::end()
{
    if (ended_) return;
    ended_ = true;
    if (trace()) trace()->exit();
}

void Director::addFrameUpdate(Node* node)
{
    // Nodes are listed once and not retained, so a node must be removed before it is destroyed.
    if (std::find(frameUpdates_.begin(), frameUpdates_.end(), node) == frameUpdates_.end()) frameUpdates_.push_back(node);
}

void Director::removeFrameUpdate(Node* node)
{
    std::erase(frameUpdates_, node);
}

void Director::update(double dt)
{
    // Time runs on even while paused or ended.
    time_ += dt;
    if (!paused_ && !ended_) {
        updating_ = true;
        ++updateNumber_;
        scheduler_.update(dt);
        actions_.update(dt);
        // Indexed because an update may add nodes and reallocate the list; those added are reached
        // in this same pass.
        for (std::size_t i = 0; i < frameUpdates_.size(); ++i) {
            Node* n = frameUpdates_[i];
            if (n->isRunning() && !scheduler_.isTargetPaused(n)) {
                if (auto* fu = dynamic_cast<FrameUpdated*>(n)) fu->frameUpdate(dt);
            }
        }
        if (outgoing_) {
            if (transitionFresh_) {
                transitionFresh_ = false;
            } else {
                transitionElapsed_ += dt;
                // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1
                // and would otherwise cost another frame.
                if (transitionElapsed_ + kTimeEpsilon >= transitionTotal_) finishTransition();
            }
        }
        updating_ = false;
    }
    // The focus follows what the update changed (only while it shows).
    focus_.sync();
    // Last, and also while paused, so objects autoreleased during the frame stay valid up to here.
    releasePool().drain();
}

}  // namespace engine
