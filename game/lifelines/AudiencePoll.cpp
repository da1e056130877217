#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/lifelines/AudiencePoll.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/platform/System.h"
#include "engine/scene/Label.h"
#include "game/lifelines/ClosePopup.h"

using namespace engine;

namespace {

// Bar j stands at x = kFirstBarX + kBarStep * j, its foot on kBarFootY.
constexpr float kFirstBarX = 350.0f;
constexpr float kBarStep = 145.0f;
constexpr float kBarFootY = 264.0f;
constexpr float kLetterY = 220.0f;
constexpr float kCloseScale = 0.5f;

}  // namespace

bool AudiencePoll::initContent()
{
    backdrop = Sprite::create("BGBlack.png");
    backdrop->setPosition(568, 320);
    addChild(backdrop, 0);

    // Hidden until the first bar has settled.
    closeButton = Sprite::create("MS_play.png");
    closeButton->setPosition(568, 160);
    closeButton->setFocusName(tr(Text::Close));
    addChild(closeButton, 2);
    closeButton->setScale(0.0f);
    return true;
}

void AudiencePoll::create_playarea(int rightIndex)
{
    // The audience favours the right option with 60 to 95 per cent; the
    // rest thins out from A to D whatever the ranking of the wrong options.
    const int right = static_cast<int>(engine::arc4random() % 36) + 60;
    std::array<float, 4> share{};
    for (int j = 0; j < 4; ++j) {
        share[static_cast<std::size_t>(j)] =
            j == rightIndex ? static_cast<float>(right)
                            : static_cast<float>(100 - right) / static_cast<float>(2 * (j + 1));
    }

    Sprite* panel = Sprite::create(wordedImage("AudiencePoll_panel.png"));
    panel->setPosition(568, 402);
    addChild(panel, 0);

    for (std::size_t j = 0; j < bars.size(); ++j) {
        Sprite* bar = Sprite::create("ProgressBar.png");
        bar->setPosition(kFirstBarX + kBarStep * static_cast<float>(j), kBarFootY);
        bar->setAnchorPoint({0.5f, 0.0f});
        addChild(bar, 0);
        bars[j] = bar;
        // Staggered pumping, then the bar settles at its share and offers the close button.
        bar->runAction(act::seq(act::delay(0.25 * static_cast<double>(j)),
                                act::repeat(act::seq(act::scaleTo(0.5, 1.0f, 0.0f), act::scaleTo(0.5, 1.0f, 1.0f)), 5),
                                act::scaleTo(0.25, 1.0f, share[j] / 100.0f),
                                act::call([this] { closeButton->setScale(kCloseScale); })));
    }

    static constexpr const char* kLetters[4] = {"A", "B", "C", "D"};
    if (hasAnnouncer()) {
        std::string said = tr(Text::SaidPoll);
        for (std::size_t j = 0; j < share.size(); ++j) {
            const char* end = j + 1 < share.size() ? "," : (currentLanguage() == Language::Hindi ? "।" : ".");
            said += tr(Text::SaidPollShare, {kLetters[j], std::to_string(static_cast<int>(share[j] + 0.5f)), end});
        }
        announce(said);
    }
    for (std::size_t j = 0; j < bars.size(); ++j) {
        Label* letter = Label::createWithTTF(kLetters[j], "commonfont.ttf", 43);
        letter->setTextColor(Color4B{255, 255, 255, 255});
        letter->setPosition(bars[j]->getPosition().x, kLetterY);
        addChild(letter, 3);
    }
}

bool AudiencePoll::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);
    // Scaled to 0 until the first bar settles, and so not hit before.
    if (closeButton->hitTest(touchLocation)) closeLifelinePopup(*this, *closeButton, kCloseScale);
    return true;
}
