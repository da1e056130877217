/*
 * Builds the menu and turns a touch into one of three actions: start the game, toggle the sound or
 * switch the language. Before any node exists, init resets the globals that the loading and play
 * screens read. Sound and language presses then close the touch handler for 0.4 s through a delay
 * on the background, while play turns the whole dispatcher off and leaves for the loading screen.
 * A language switch rebuilds nothing: showLanguage rewrites the existing nodes in place.
 */
#include "game/menus/MainScreen.h"

#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "game/frame/Globals.h"
#include "game/frame/Helpers.h"
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/menus/LoadingScreen.h"

using namespace engine;

namespace {
// The largest 32-bit count. It lets a wobble be the last step of a sequence through repeat, after
// the entrance steps have run once.
constexpr std::uint32_t kForever = 4294967295u;
}

bool MainScreen::init()
{
    // Reaching the menu ends any game in progress: the play screen starts from whatever number
    // stands here.
    CurrentQuestion = 1;
    // Tells the loading screen that it was entered from the menu, so it goes on to the game.
    isMainScreen = true;
    Enable_Keyback();
    createTouchListener(true);
    if (hasAnnouncer()) announce(tr(Text::SaidMainMenu));
    return initContent();
}

void MainScreen::Enable_Keyback()
{
    KeyListener* keys = KeyListener::create();
    // The lambda holds a bare this, and the listener is registered against this same node.
    keys->onKeyReleased = [this](KeyCode key) { onKeyReleased(key); };
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(keys, this);
}

bool MainScreen::initContent()
{
    visibleSize = Director::instance().getVisibleSize();
    background = Sprite::create("PA_Bg.png");
    background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    background->setScale(1.0f);
    addChild(background, 0);
    create_playarea();
    return true;
}

void MainScreen::create_playarea()
{
    title = Sprite::create("MS_Title.png");
    title->setPosition(400, 353);
    addChild(title, 0);

    Sprite* glow = Sprite::create("MS_titleBackAni_1.png");
    const Size t = title->getContentSize();
    glow->setPosition(t.width / 2, t.height / 2);
    title->addChild(glow, 0);
    std::vector<std::string> frames;
    for (int i = 1; i <= 4; ++i) frames.push_back(format("MS_titleBackAni_%d.png", i));
    glow->runAction(act::repeatForever(act::animate(std::move(frames), 0.3)));

    liveBase = Sprite::create(wordedImage("MS_Live1.png"));
    liveBase->setPosition(402, 263);
    addChild(liveBase, 0);

    liveBlink = Sprite::create(wordedImage("MS_Live2.png"));
    liveBlink->setPosition(402, 263);
    addChild(liveBlink, 0);
    liveBlink->runAction(act::repeatForever(act::seq(act::fadeTo(0.3, 0), act::fadeTo(0.3, 255))));

    playButton = Sprite::create("MS_play.png");
    // Starts 500 to the right of its resting place at x 940 and waits there until the slide.
    playButton->setPosition(1440, 355);
    playButton->setFocusName(tr(Text::Play));
    addChild(playButton, 0);
    // The entrance runs once, then a 2.8 s cycle repeats: two tilts of a second each, an instant
    // shrink to nothing and a 0.8 s spring back to full size.
    playButton->runAction(act::seq(
        act::delay(0.6), act::backOut(act::moveTo(0.3, {940, 355})),
        act::repeat(act::seq(act::rotateTo(1.0, 2), act::rotateTo(1.0, -2), act::scaleTo(0, 0.0f),
                             act::backOut(act::scaleTo(0.8, 1.0f))),
                    kForever)));

    soundButton = Sprite::create("MS_SoundOn.png");
    soundButton->setPosition(1576, 580);
    soundButton->setFocusName(tr(Text::SoundOnOff));
    addChild(soundButton, 0);
    auto slide = act::backOut(act::moveTo(0.3, {1076, 580}));
    // The address must be taken before the move below, which hands the action to the sequence and
    // leaves slide empty.
    soundSlide = slide.get();
    soundButton->runAction(act::seq(act::delay(0.9), std::move(slide),
                                    act::repeat(act::seq(act::rotateTo(1.5, -2), act::rotateTo(1.5, 2)), kForever)));
    // The sprite is created with the "on" picture, so a sound setting switched off earlier has to
    // be applied to it here.
    if (!Music) soundButton->setTexture("MS_SoundOff.png");
    soundButton->setAccessPressed(Music);

    // Written in the language it switches to, so each reader finds their own.
    languageButton = Label::createWithTTF("", "commonfont.ttf", 45);
    languageButton->setPosition(921, 132);
    languageButton->setDimensions(400, 65);
    languageButton->setOverflow(Overflow::Shrink);
    languageButton->setAlignment(TextHAlign::Center, TextVAlign::Center);
    languageButton->setTextColor(Color4B{255, 255, 0, 255});
    addChild(languageButton, 3);
    languageButton->runAction(act::repeatForever(act::seq(act::fadeTo(0.25, 175), act::fadeTo(0.25, 255))));
    // Comes last because it writes to the play and sound buttons and both badges as well as
    // filling the label created empty above.
    showLanguage();
}

void MainScreen::showLanguage()
{
    // The font is that of the other language: while Hindi is in force, the button offers the
    // switch in the common font, and the other way round.
    const bool hindi = currentLanguage() == Language::Hindi;
    languageButton->setFont(hindi ? "commonfont.ttf" : "hindifont.ttf");
    languageButton->setString(tr(Text::LanguageSwitch));
    languageButton->setFocusName(tr(Text::LanguageSwitch));
    for (auto [sprite, image] : {std::pair{liveBase, "MS_Live1.png"}, std::pair{liveBlink, "MS_Live2.png"}}) {
        // The texture is set only when the file name differs; on the first call, from
        // create_playarea, both sprites already carry the right picture.
        if (const std::string file = wordedImage(image); sprite->getImage() != file) sprite->setTexture(file);
    }
    playButton->setFocusName(tr(Text::Play));
    soundButton->setFocusName(tr(Text::SoundOnOff));
}

void MainScreen::TouchOn() { Director::instance().eventDispatcher().setEnabled(true); }

void MainScreen::TouchOff() { Director::instance().eventDispatcher().setEnabled(false); }

// The delay does nothing visible. Its presence among the background's running actions is what
// onTouchBegan tests.
void MainScreen::Touch_Method(float seconds) { background->runAction(act::delay(seconds)); }

bool MainScreen::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    if (background->getNumberOfRunningActions() > 0) return true;  // the debounce

    if (playButton->hitTest(touchLocation)) {
        TapSound();
        TapEffect(playButton);
        // With the dispatcher off, a second tap during the 0.4 s wait cannot start another change
        // of scene.
        TouchOff();
        setParticle(this, playButton->getPosition(), false);
        runAction(act::seq(act::delay(0.4), act::call([] {
                               Director::instance().replaceScene(LoadingScreen::createScene(), 1.0f);
                           })));
    } else if (soundButton->hitTest(touchLocation)) {
        TapSound();
        // The pointer does not own the slide; the entrance sequence does. It may be read only
        // while that sequence lives, which is why the other branch clears it before TapEffect, and
        // why the null test comes first.
        if (soundSlide != nullptr && !soundSlide->isDone()) {
            // Caught while it slides in: the press pulses beside the entrance,
            // which still comes to rest in its place and goes on to wobble.
            soundButton->runAction(act::seq(act::scaleTo(0.2, 1.1f), act::scaleTo(0.2, 1.0f)));
        } else {
            soundSlide = nullptr;  // stopped with the rest of the entrance
            TapEffect(soundButton);
        }
        Touch_Method(0.4f);
        if (Music) {
            Music = false;
            // Sound is muted through the two volumes rather than stopped. The flag, volumes,
            // picture and accessibility state must change together, or the button would show
            // something other than what is heard.
            audio().setEffectsVolume(0.0f);
            audio().setBackgroundMusicVolume(0.0f);
            soundButton->setTexture("MS_SoundOff.png");
        } else {
            Music = true;
            audio().setEffectsVolume(1.0f);
            audio().setBackgroundMusicVolume(1.0f);
            soundButton->setTexture("MS_SoundOn.png");
        }
        soundButton->setAccessPressed(Music);
        if (hasAnnouncer()) announce(tr(Music ? Text::SoundOn : Text::SoundOff));
    } else if (languageButton->hitTest(touchLocation)) {
        TapSound();
        Touch_Method(0.4f);
        // The switch must come first, since showLanguage reads the language in force.
        switchLanguage();
        showLanguage();
    }
    return true;
}

void MainScreen::onKeyReleased(KeyCode key)
{
    if (key != KeyCode::Back) return;
    // The callback ignores the button it is given; ExitGame decides by the global isPopupTap. It
    // captures nothing, so it does not depend on this scene.
    NativeAlert::showWithCallback(tr(Text::ExitTitle), tr(Text::ExitMessage), tr(Text::ExitNo), tr(Text::ExitYes), "", 0,
                                  [](int, ButtonType) { ExitGame(); });
}

void MainScreen::ExitGame()
{
    if (isPopupTap) Director::instance().end();
}
