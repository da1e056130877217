#include "bench/BusyFrame.h"

#include <memory>
#include <set>

#include "engine/director/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "game/frame/Helpers.h"
#include "game/play/Playarea.h"
#include "hosts/Session.h"
#include "hosts/StandInJava.h"

using namespace engine;

namespace {
void run(double seconds)
{
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Director::instance().update(1.0 / 60);
}
void tap(float x, float y)
{
    EventDispatcher& ev = Director::instance().eventDispatcher();
    ev.touchBegan(0, {x, 640 - y});
    ev.touchEnded(0, {x, 640 - y});
}
}  // namespace

Scene* buildBusiestFrame(const std::vector<std::string>& assetFolders)
{
    SessionConfig cfg;
    cfg.assetFolders = assetFolders.empty() ? defaultAssetFolders() : assetFolders;
    cfg.quiet = true;
    cfg.arc4random = {12345};
    startSession(cfg, std::make_unique<StandInJava>(std::set<std::string, std::less<>>{}));
    run(1.5);
    tap(940, 355);   // play
    run(4.0);        // loading screen, then the play screen is entered
    run(7.0);        // the first question stands, touches on
    tap(1079, 457);  // the prize list slides in...
    run(0.15);       // ...half way
    Scene* scene = Director::instance().getRunningScene();
    Node* play = scene->getChildren().front().get();
    // Bursts at their fullest: the celebration and the sparkle from above.
    setParticle(play, {568, 740}, true);
    ParticleSystem* confetti = ParticleSystem::create("FullScreenParti.plist");
    confetti->setPosition(568, 370);
    play->addChild(confetti, 100);
    for (int i = 0; i < 40; ++i) {  // let the particles fill the screen, the rest stands still
        confetti->frameUpdate(1.0 / 60);
        for (const auto& c : play->getChildren()) {
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p != confetti) p->frameUpdate(1.0 / 60);
        }
    }
    return scene;
}

void endBusiestFrame() { endSession(); }
