/*
 * Shows a scene that leaves by itself: the content is laid out once, and one timed action on the
 * scene then runs the advertisement and picks what comes next. The direction is not passed in but
 * read from the global isMainScreen, which the menu sets in its init and this code clears on the
 * way to the game. The next pass through here therefore finds it clear and leads back to the menu.
 */
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/menus/LoadingScreen.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/menus/MainScreen.h"
#include "game/play/Playarea.h"

using namespace engine;

bool LoadingScreen::initContent()
{
    background = Sprite::create("PA_Bg.png");
    background->setPosition(568, 320);
    addChild(background, 0);
    create_playarea();
    if (hasAnnouncer()) announce(tr(Text::SaidLoading));
    return true;
}

void LoadingScreen::create_playarea()
{
    Sprite* title = Sprite::create("MS_Title.png");
    title->setPosition(568, 443);
    addChild(title, 0);
    title->setScale(0.6f);

    Sprite* glow = Sprite::create("MS_titleBackAni_1.png");
    const Size t = title->getContentSize();
    // The glow is a child of the title, so this is the title's own centre in its coordinates, and
    // the title's scale of 0.6 applies to it too.
    glow->setPosition(t.width / 2, t.height / 2);
    title->addChild(glow);
    std::vector<std::string> frames;
    for (int i = 1; i <= 4; ++i) frames.push_back(format("MS_titleBackAni_%d.png", i));
    glow->runAction(act::repeatForever(act::animate(std::move(frames), 0.3)));

    Sprite* badge = Sprite::create(wordedImage("MS_Live1.png"));
    badge->setPosition(568, 353);
    addChild(badge, 0);
    badge->setScale(0.6f);

    Sprite* blink = Sprite::create(wordedImage("MS_Live2.png"));
    blink->setPosition(568, 353);
    addChild(blink, 0);
    // Fades out and back in over 0.6 s; the badge at the same spot stays visible underneath.
    blink->runAction(act::repeatForever(act::seq(act::fadeTo(0.3, 0), act::fadeTo(0.3, 255))));
    blink->setScale(0.6f);

    Label* loading = Label::createWithTTF(tr(Text::Loading), textFont(), 52);
    loading->setPosition(568, 182);
    addChild(loading, 3);
    loading->setDimensions(400, 65);
    // Shrink keeps a longer translation inside the 400 by 65 box.
    loading->setOverflow(Overflow::Shrink);
    loading->setAlignment(TextHAlign::Center, TextVAlign::Center);
    loading->setTextColor(Color4B{255, 255, 0, 255});
    loading->runAction(act::repeatForever(act::seq(act::fadeTo(0.25, 175), act::fadeTo(0.25, 255))));
    loading->enableOutline(Color4B{0, 0, 0, 255}, 1);

    runAction(act::seq(act::delay(1.5), act::call([] { CommonClass::FullAd(); }), act::delay(1.0), act::call([] {
                           if (isMainScreen) {
                               // Cleared before the change of scene, so that the loading screen
                               // after the game takes the other branch.
                               isMainScreen = false;
                               Director::instance().replaceScene(Playarea::createScene(), 1.0f);
                           } else {
                               Director::instance().replaceScene(MainScreen::createScene(), 1.0f);
                           }
                       })));
}
