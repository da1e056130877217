/*
 * Plays one game without drawing: on each pass of the loop it looks at the layer on top, taps
 * whatever that layer waits for, then advances the engine by a sixtieth of a second. Nothing waits
 * on a real clock, so the speed is that of the updates alone. The taps go in before the update of
 * the same frame.
 */
#include "bench/GameBot.h"

#include <memory>
#include <set>

#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "game/frame/Globals.h"
#include "game/menus/MainScreen.h"
#include "game/play/Playarea.h"
#include "hosts/Session.h"
#include "hosts/StandInJava.h"

using namespace engine;

namespace {

// Takes the first child of the running scene that has a game class name; null while there is no
// scene or no such child, which the caller's dynamic_casts turn into "not this screen".
KitLayer* topLayer()
{
    Scene* s = Director::instance().getRunningScene();
    if (s == nullptr) return nullptr;
    for (const auto& c : s->getChildren()) {
        if (!c->gameClassName().empty()) return static_cast<KitLayer*>(c.get());
    }
    return nullptr;
}

// Points are given with y measured from the bottom and flipped for the dispatcher: (940, 355) is
// sent as (940, 285).
void tap(Vec2 p)
{
    EventDispatcher& ev = Director::instance().eventDispatcher();
    ev.touchBegan(0, {p.x, 640 - p.y});
    ev.touchEnded(0, {p.x, 640 - p.y});
}

}  // namespace

BotResult playWinningGame()
{
    SessionConfig cfg;
    cfg.assetFolders = defaultAssetFolders();
    cfg.quiet = true;
    cfg.arc4random = {12345};
    cfg.date = LocalDate{2026, 12, 23};
    startSession(cfg, std::make_unique<StandInJava>(std::set<std::string, std::less<>>{}));

    Director& d = Director::instance();
    BotResult result;
    bool leftMenu = false;
    int answeredAt = 0;
    // The cap of 60000 frames, 1000 seconds of game time, ends a run that does not get back to the
    // menu.
    for (result.frames = 0; result.frames < 60 * 1000; ++result.frames) {
        KitLayer* top = topLayer();
        if (auto* menu = dynamic_cast<MainScreen*>(top); menu && !d.isInTransition()) {
            if (leftMenu) break;
            // Tap play once it has come to rest.
            if (menu->playButton->getPosition().x == 940.0f && menu->playButton->getNumberOfRunningActions() > 0 &&
                d.eventDispatcher().isEnabled()) {
                tap({940, 355});
            }
        } else {
            leftMenu = true;
        }
        if (auto* play = dynamic_cast<Playarea*>(top); play && !d.isInTransition()) {
            bool endPopup = false;
            for (const auto& c : play->getChildren()) endPopup |= c->gameClassName() == "WrongAns";
            if (endPopup) {
                result.won = CurrentQuestion == 17;
                tap({568, 196});  // home
            } else if (play->touchGateOpen() && answeredAt != CurrentQuestion) {
                // The gate can still be open on the frames after a tap; remembering the question
                // number keeps it to one tap per question.
                answeredAt = CurrentQuestion;
                tap(play->ansBoxPos[static_cast<std::size_t>(play->getFinalAns())]);
            }
        }
        d.update(1.0 / 60.0);
    }
    result.gameSeconds = static_cast<double>(result.frames) / 60.0;
    endSession();
    return result;
}
