/*
 * Shows how a game ended and leads back to the loading screen. initContent only sets the backdrop
 * and the drop-in; the caller then picks one of the three variant methods, which adds the panel,
 * its text lines, the home button and perhaps the sparkle. addText also collects the lines in
 * spoken_, and addHomeButton announces them, so a line added after the button would be seen but
 * not heard.
 */
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/play/WrongAns.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "game/frame/Globals.h"
#include "game/frame/Helpers.h"
#include "game/menus/LoadingScreen.h"

using namespace engine;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};

}  // namespace

bool WrongAns::initContent()
{
    backdrop = Sprite::create("BGBlack.png");
    backdrop->setPosition(568, 320);
    addChild(backdrop, 0);

    // Drops in from above; the silent sparkle starts above the top edge once it has landed.
    setPosition(0, 1136);
    // The two actions run side by side, so the delay below has to match the 0.6 s of this move.
    runAction(act::backOut(act::moveTo(0.6, {0, 0})));
    runAction(act::seq(act::delay(0.6), act::call([this] { setParticle(this, {568, 740}, true); })));
    return true;
}

void WrongAns::addPanel()
{
    Sprite* panel = Sprite::create("EP_Panel.png");
    panel->setPosition(568, 370);
    addChild(panel, 0);
}

void WrongAns::addText(const std::string& text, float fontSize, Vec2 position, Size box, Color4B colour)
{
    Label* label = Label::createWithTTF(text, textFont(), fontSize);
    label->setDimensions(box.width, textBoxHeight(box.height));
    label->setOverflow(Overflow::Shrink);
    label->setAlignment(TextHAlign::Center, TextVAlign::Center);
    label->setPosition(position);
    label->setTextColor(colour);
    addChild(label, 3);
    // Lines are joined with one space, so the order of the addText calls is the order in which
    // they are heard.
    spoken_ += spoken_.empty() ? text : " " + text;
}

void WrongAns::addHomeButton()
{
    homeButton = Sprite::create(wordedImage("PA_Home.png"));
    homeButton->setPosition(568, 196);
    homeButton->setFocusName(tr(Text::Home));
    addChild(homeButton, 0);
    // Every variant adds its button last: the popup's whole text is known.
    if (hasAnnouncer()) announce(spoken_);
}

void WrongAns::celebrateIf(bool won)
{
    if (!won) return;
    // The effect waits out the same 0.6 s as the drop-in, then goes in at level 100, above the
    // texts at level 3.
    runAction(act::seq(act::delay(0.6), act::call([this] {
                           ParticleSystem* effect = ParticleSystem::create("FullScreenParti.plist");
                           effect->setPosition(568, 370);
                           addChild(effect, 100);
                       })));
}

void WrongAns::create_playarea(std::string rightAnswer, std::string amount, bool quit)
{
    addPanel();
    // Quitting needs two lines and gets larger type; a wrong answer needs three, set smaller and
    // closer together.
    if (quit) {
        addText(tr(Text::RightAnswerIs, {rightAnswer}), 55, {568, 438}, {643, 50}, kWhite);
        addText(tr(Text::YouWon, {amount}), 63, {568, 324}, {643, 60}, kYellow);
    } else {
        addText(tr(Text::WrongAnswer), 43, {568, 452}, {643, 33}, kWhite);
        addText(tr(Text::RightAnswerIs, {rightAnswer}), 43, {568, 377}, {643, 33}, kWhite);
        addText(tr(Text::YouWon, {amount}), 54, {568, 302}, {643, 40}, kYellow);
    }
    addHomeButton();
    // CurrentQuestion is the question the game stopped on, not the last one answered right.
    // Quitting on question 2 means one right answer and celebrates, on question 1 none; a wrong
    // answer celebrates from question 6, after five right ones.
    celebrateIf(quit ? CurrentQuestion >= 2 : CurrentQuestion >= 6);
}

void WrongAns::TimeOver_PlayArea(std::string rightAnswer, std::string amount)
{
    addPanel();
    addText(tr(Text::TimeOver), 43, {568, 452}, {643, 33}, kWhite);
    addText(tr(Text::RightAnswerIs, {rightAnswer}), 43, {568, 377}, {643, 33}, kWhite);
    addText(tr(Text::YouWon, {amount}), 54, {568, 302}, {643, 40}, kYellow);
    addHomeButton();
    // The same limit as for a wrong answer.
    celebrateIf(CurrentQuestion >= 6);
}

void WrongAns::LatsQuest_PlayArea()
{
    addPanel();
    addText(tr(Text::TopPrize), 65, {568, 384}, {643, 65}, kYellow);
    addHomeButton();
    celebrateIf(true);
}

bool WrongAns::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    // homeButton stays null until a variant has been built, and the popup can be touched before
    // that. Touches beside the button do nothing here but are still claimed.
    if (homeButton != nullptr && homeButton->hitTest(touchLocation)) {
        TapSound();
        TapEffect(homeButton);
        // Off for longer than the wait and the fade: the scene changes once.
        Touch_Method(10.0f);
        // The 0.4 s wait and the 0.5 s fade take 0.9 s, well inside the 10 s set above. The
        // callback captures nothing, so it does not depend on this popup's members.
        runAction(act::seq(act::delay(0.4), act::call([] {
                               Director::instance().replaceScene(LoadingScreen::createScene(), 0.5f);
                           })));
    }
    return true;
}
