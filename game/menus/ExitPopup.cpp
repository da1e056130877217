/*
 * Asks the player to confirm leaving the game, in a popup that works on its parent, the play
 * screen. Both buttons share one closing path and differ only in the step it runs: No restarts the
 * parent's countdown, Yes adds a result popup to the parent with the prize earned so far. The
 * parent is looked up when the step runs, so the popup must be a direct child of the play screen
 * for either answer to take effect.
 */
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/menus/ExitPopup.h"

#include <functional>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "game/frame/Globals.h"
#include "game/frame/Helpers.h"
#include "game/play/Playarea.h"
#include "game/play/WrongAns.h"

using namespace engine;

namespace {

constexpr int kPopupZ = 100;

// Press effect, touches off past the closing wait, then `step` and the
// popup's removal 0.4 s later.
void closeWith(ExitPopup& popup, Sprite* button, std::function<void()> step)
{
    TapSound();
    TapEffect(button);
    // Ten seconds far outlasts the 0.4 s wait, so a second tap cannot queue another step.
    popup.Touch_Method(10.0f);
    // The step must run before removeSelf: both steps call getParent(), which needs the popup
    // still attached.
    popup.runAction(act::seq(act::delay(0.4), act::call(std::move(step)), act::removeSelf()));
}

}  // namespace

bool ExitPopup::initContent()
{
    backdrop = Sprite::create("BGBlack.png");
    backdrop->setPosition(568, 320);
    addChild(backdrop, 0);
    create_playarea();

    // Drops in from above the screen; the buttons answer while it falls.
    setPosition(0, 1136);
    // The whole layer moves, so every child falls with it; backOut carries it slightly past 0
    // before it settles.
    runAction(act::backOut(act::moveTo(0.6, {0, 0})));
    return true;
}

void ExitPopup::create_playarea()
{
    Sprite* panel = Sprite::create("EP_Panel.png");
    panel->setPosition(568, 370);
    addChild(panel, 0);

    Label* question = Label::createWithTTF(tr(Text::QuitQuestion), textFont(), 43);
    question->setPosition(566, 387);
    question->setTextColor(Color4B{255, 255, 255, 255});
    question->setDimensions(660, 160);
    // Shrinks the text to fit the fixed 660 by 160 box, whatever the length of the translation.
    question->setOverflow(Overflow::Shrink);
    question->setAlignment(TextHAlign::Center, TextVAlign::Center);
    addChild(question, 3);
    if (hasAnnouncer()) announce(question->getString());

    yesButton = Sprite::create(wordedImage("EP_Yes.png"));
    yesButton->setPosition(383, 196);
    yesButton->setFocusName(tr(Text::Yes));
    addChild(yesButton, 0);

    noButton = Sprite::create(wordedImage("EP_No.png"));
    noButton->setPosition(750, 196);
    noButton->setFocusName(tr(Text::No));
    noButton->setFocusFirst(true);  // the answer that loses nothing
    addChild(noButton, 0);
}

bool ExitPopup::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    if (yesButton->hitTest(touchLocation)) {
        closeWith(*this, yesButton, [this] { quitGame(); });
    } else if (noButton->hitTest(touchLocation)) {
        closeWith(*this, noButton, [this] {
            if (auto* play = dynamic_cast<Playarea*>(getParent())) play->TimerStart();
        });
    }
    return true;
}

void ExitPopup::quitGame()
{
    auto* play = dynamic_cast<Playarea*>(getParent());
    // Under any other parent nothing is shown, and the closing sequence still removes the popup.
    if (play == nullptr) return;
    WrongAns* result = WrongAns::create();
    if (result == nullptr) return;
    play->addChild(result, kPopupZ);

    std::string answer = play->getAnsinString();
    // The player keeps the prize of the last question answered right.
    std::string prize = "0";
    // The ladder is 0-based and the current question is not yet won. On question 5, last is 3, the
    // fourth question's prize; on question 1 it is -1 and the prize stays "0".
    const int last = CurrentQuestion - 2;
    if (CurrentQuestion != 1 && last >= 0 && static_cast<std::size_t>(last) < play->prizeLadder.size()) {
        prize = format("%s", play->prizeLadder[static_cast<std::size_t>(last)].c_str());
    }
    result->create_playarea(answer, prize, true);
}
