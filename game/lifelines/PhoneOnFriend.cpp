/*
 * Builds the popup in two steps: initContent makes the backdrop and a working close button, and
 * create_playarea, given the right option's index, adds the call pictures and the answer. The
 * letter drawn and the letter announced come from the same lookup, so they agree. A touch on the
 * button hands over to the closing routine shared with the other lifeline popup.
 */
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/lifelines/PhoneOnFriend.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "game/lifelines/ClosePopup.h"

using namespace engine;

namespace {

constexpr Vec2 kCallAt{568, 452};
constexpr float kCloseScale = 0.5f;

const char* letterOf(int rightIndex)
{
    // The default covers 3 and also any index outside 0..3, so the result is never null.
    switch (rightIndex) {
    case 0: return "A";
    case 1: return "B";
    case 2: return "C";
    default: return "D";
    }
}

}  // namespace

bool PhoneOnFriend::initContent()
{
    backdrop = Sprite::create("BGBlack.png");
    backdrop->setPosition(568, 320);
    addChild(backdrop, 0);

    // Live at once: the friend answers straight away.
    closeButton = Sprite::create("MS_play.png");
    closeButton->setPosition(568, 339);
    closeButton->setFocusName(tr(Text::Close));
    addChild(closeButton, 2);
    closeButton->setScale(kCloseScale);
    return true;
}

void PhoneOnFriend::create_playarea(int rightIndex)
{
    Sprite* panel = Sprite::create("PA_call.png");
    panel->setPosition(kCallAt);
    addChild(panel, 0);
    panel->setScaleY(1.2f);

    Sprite* picture = Sprite::create(wordedImage("PA_call1.png"));
    picture->setPosition(kCallAt);
    addChild(picture, 0);

    // The call in progress: a one-second blink over the picture.
    Sprite* ringing = Sprite::create("PA_call2.png");
    ringing->setPosition(kCallAt);
    addChild(ringing, 0);
    ringing->runAction(act::repeatForever(act::seq(act::fadeTo(0.5, 0), act::fadeTo(0.5, 255))));

    // The friend always knows the right option.
    Label* letter = Label::createWithTTF(letterOf(rightIndex), "commonfont.ttf", 43);
    letter->setPosition(673, 452);
    letter->setTextColor(Color4B{255, 255, 0, 255});
    addChild(letter, 3);
    if (hasAnnouncer()) announce(tr(Text::SaidFriendSays, {letterOf(rightIndex)}));
}

bool PhoneOnFriend::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    if (closeButton->hitTest(touchLocation)) {
        // Passes on the scale that initContent gave the button; both use the one constant, so the
        // resting size stays the same.
        closeLifelinePopup(*this, *closeButton, kCloseScale);
    }
    // Claims the touch even when it misses the button.
    return true;
}
