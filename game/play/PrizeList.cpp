/*
 * Builds the whole ladder once, at creation, and parks it at kHidden until Methodcall starts the
 * slide. The rung to blink is picked from the global CurrentQuestion while the labels are made, so
 * a panel keeps showing the question it was created for. Both ways out, the timed one and the
 * touch, end in removeSelf, so one panel serves one showing.
 */
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/play/PrizeList.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "game/frame/Globals.h"

using namespace engine;

namespace {

constexpr const char* kFont = "PaytoneOne-Regular.ttf";
// Where the panel waits, just beyond the right edge of the screen.
constexpr Vec2 kHidden{350, 0};
constexpr Vec2 kShown{0, 0};

// Rungs count from 0, so these are the prizes of questions 1, 5, 10 and 16.
bool isMilestone(std::size_t rung) { return rung == 0 || rung == 4 || rung == 9 || rung == 15; }

}  // namespace

bool PrizeList::initContent()
{
    background = Sprite::create("PrizeList.png");
    background->setPosition(1136, 320);
    background->setAnchorPoint({1.0f, 0.5f});
    background->setFlippedX(true);
    // Any touch sends the panel away.
    background->setFocusName(tr(Text::ClosePrizeList));
    addChild(background, 0);

    create_playarea();
    setPosition(kHidden);
    return true;
}

void PrizeList::create_playarea()
{
    prizeLadder = {
        "1,000",    "2,000",    "3,000",    "5,000",     "10,000",    "20,000",    "40,000",      "80,000",
        "1,60,000", "3,20,000", "6,40,000", "12,50,000", "25,00,000", "50,00,000", "1,00,00,000", "7,00,00,000",
    };

    std::vector<Label*> prizes;
    for (std::size_t i = 0; i < prizeLadder.size(); ++i) {
        // The ladder climbs from the bottom: rung 0 sits at y 120 and rung 15 at 120 + 33 * 15 =
        // 615.
        const float y = 120.0f + 33.0f * static_cast<float>(i);

        Label* number = Label::createWithTTF(format("%d", static_cast<int>(i + 1)), kFont, 26);
        number->setPosition(926, y);
        number->setTextColor(Color4B{255, 228, 181, 255});
        addChild(number, 3);

        Label* prize = Label::createWithTTF(prizeLadder[i], kFont, 26);
        prize->setAnchorPoint({0.0f, 0.5f});
        prize->setPosition(956, y);
        prize->setTextColor(isMilestone(i) ? Color4B{240, 230, 140, 255} : Color4B{255, 255, 255, 255});
        addChild(prize, 3);
        prizes.push_back(prize);
    }

    // CurrentQuestion counts from 1. Outside 1 to 16 the panel still opens, with no rung blinking;
    // the test for values below 1 comes first, so the cast never sees a negative number.
    if (CurrentQuestion < 1 || static_cast<std::size_t>(CurrentQuestion) > prizes.size()) {
        engine::log("no prize rung for question %d", CurrentQuestion);
        return;
    }
    Label* current = prizes[static_cast<std::size_t>(CurrentQuestion - 1)];
    current->setTextColor(Color4B{0, 255, 0, 255});
    current->runAction(act::repeatForever(act::seq(act::fadeTo(0.25, 175), act::fadeTo(0.25, 255))));
}

void PrizeList::Methodcall(float seconds)
{
    runAction(act::seq(act::moveTo(0.3, kShown), act::delay(seconds), act::moveTo(0.3, kHidden), act::removeSelf()));
}

bool PrizeList::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    // Any touch sends the panel away from wherever it is.
    stopAllActions();
    // With the earlier sequence stopped, this move has no rival. A further touch restarts it, and
    // removal then comes 0.3 s after that touch.
    runAction(act::seq(act::moveTo(0.3, kHidden), act::removeSelf()));
    return true;
}
