#pragma once
// The director: the running scene and its replacement through a fade, the
// frame's update order, pause, resume and end, the view with its design
// resolution, and the managers every node uses.

#include <memory>
#include <string>

#include "engine/actions/Action.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/FocusNavigator.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/scene/Node.h"

namespace engine {

// The rendering view: a named surface of a frame size in pixels, onto which
// the design resolution is stretched (exact fit: independent x and y factors).
class View {
public:
    explicit View(std::string name, Size frameSize = {1136, 640}) : name_(std::move(name)), frame_(frameSize) {}
    [[nodiscard]] const std::string& name() const { return name_; }
    void setFrameSize(Size s) { frame_ = s; }
    [[nodiscard]] Size frameSize() const { return frame_; }
    void setDesignResolution(Size design) { design_ = design; }
    [[nodiscard]] Size designResolution() const { return design_; }
    [[nodiscard]] float scaleX() const { return design_.width > 0 ? frame_.width / design_.width : 1; }
    [[nodiscard]] float scaleY() const { return design_.height > 0 ? frame_.height / design_.height : 1; }
    // Window pixels (origin top left) to view coordinates (design units, origin top left).
    [[nodiscard]] Vec2 pixelsToView(Vec2 px) const { return {px.x / scaleX(), px.y / scaleY()}; }

private:
    std::string name_;
    Size frame_;
    Size design_{1136, 640};
};

class Director {
public:
    static Director& instance();
    // False before the first use and after shutdown, so that late destructors
    // do not bring a new director up.
    static bool exists();
    // A fresh director with empty managers (tests, and each run of a host).
    static void reset();
    static void shutdown();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    // View and timing.
    [[nodiscard]] View* getView() const { return view_.get(); }
    void setView(std::unique_ptr<View> view) { view_ = std::move(view); }
    void setDesignResolution(Size design);
    [[nodiscard]] Size getWinSize() const { return design_; }
    [[nodiscard]] Size getVisibleSize() const { return design_; }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {0, 0}; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    [[nodiscard]] bool isDisplayStats() const { return displayStats_; }
    // View coordinates (origin top left) to design coordinates (origin bottom left).
    [[nodiscard]] Vec2 convertToGL(Vec2 view) const { return {view.x, design_.height - view.y}; }

    // Scenes.
    void runWithScene(Scene* scene);
    // Replaces the running scene, fading via black over `fadeSeconds`
    // (0: at once). The new scene is entered as the fade begins; the old one
    // leaves when it ends. No input is delivered meanwhile.
    void replaceScene(Scene* scene, float fadeSeconds);
    [[nodiscard]] Scene* getRunningScene() const { return running_.get(); }
    [[nodiscard]] Scene* getOutgoingScene() const { return outgoing_.get(); }
    [[nodiscard]] bool isInTransition() const { return outgoing_ != nullptr || transitionTotal_ > 0; }
    // Black cover of the fade, 0 (none) to 1 (full black), and which scene
    // shows under it.
    [[nodiscard]] float transitionCover() const;
    [[nodiscard]] Scene* sceneToDraw() const;

    // Life.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }
    void end();
    [[nodiscard]] bool hasEnded() const { return ended_; }

    // One frame's update: scheduler, actions, per-frame nodes, the fade, and
    // the release step.
    void update(double dt);
    // Per-frame node updates (particles).
    void addFrameUpdate(Node* node);
    void removeFrameUpdate(Node* node);

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& eventDispatcher() { return events_; }
    // Keyboard and gamepad focus over the game's named nodes.
    FocusNavigator& focus() { return focus_; }
    [[nodiscard]] const FocusNavigator& focus() const { return focus_; }
    [[nodiscard]] double time() const { return time_; }
    // Inside update(), and which update it is (counted from 1).
    [[nodiscard]] bool isUpdating() const { return updating_; }
    [[nodiscard]] std::uint64_t updateNumber() const { return updateNumber_; }

private:
    Director();
    void finishTransition();
    static std::string sceneName(Scene* scene);

    // Declared first, destroyed last: nodes released by the managers below
    // unregister their listeners here.
    EventDispatcher events_;
    FocusNavigator focus_;
    Scheduler scheduler_;
    ActionManager actions_;
    std::unique_ptr<View> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> outgoing_;
    std::vector<Node*> frameUpdates_;
    double transitionTotal_ = 0;
    double transitionElapsed_ = 0;
    bool transitionFresh_ = false;
    bool updating_ = false;
    std::uint64_t updateNumber_ = 0;
    double interval_ = 1.0 / 60.0;
    double time_ = 0;
    Size design_{1136, 640};
    bool displayStats_ = false;
    bool paused_ = false;
    bool ended_ = false;
};

// Nodes updated every frame (particle systems) implement this.
class FrameUpdated {
public:
    virtual ~FrameUpdated() = default;
    virtual void frameUpdate(double dt) = 0;
};

}  // namespace engine
