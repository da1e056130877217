#pragma once
// What the close button of a lifeline popup does, the same in both: a tap
// sound and a press pulse, the popup's touches off while it closes, and 0.4 s
// later the play screen's countdown resumed and the popup gone.

#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

void closeLifelinePopup(KitLayer& popup, engine::Sprite& closeButton, float restingScale);
