/*
 * Runs the closing sequence that the lifeline popups share.
 */
#include "game/lifelines/ClosePopup.h"

#include "engine/actions/Action.h"
#include "game/frame/Helpers.h"
#include "game/play/Playarea.h"

using namespace engine;

void closeLifelinePopup(KitLayer& popup, Sprite& closeButton, float restingScale)
{
    TapSound();
    // With a resting scale of 0.5 the button peaks at 0.55 and returns to 0.5; TapEffect() would
    // leave it at 1.0.
    closeButton.runAction(act::seq(act::scaleTo(0.2, restingScale * 1.1f), act::scaleTo(0.2, restingScale)));
    // Off for longer than the closing wait, so only the first tap counts.
    popup.Touch_Method(10.0f);
    KitLayer* self = &popup;
    // Must come before removeSelf, while getParent() still gives the play screen.
    popup.runAction(act::seq(act::delay(0.4), act::call([self] {
                                 if (auto* play = dynamic_cast<Playarea*>(self->getParent())) play->TimerStart();
                             }),
                             act::removeSelf()));
}
