/*
 * Runs a game from question to question. QuestionStart lays a question out off screen, schedules
 * its entrance and, for the first ten, the countdown; a tap on an option goes to answer, which
 * after a blink leads to advance or to the end popup. CurrentQuestion is the shared state: prize,
 * bank row and timed or untimed mode all follow from it, and advance raises it. Texts are looked
 * up through the bank's playOrder, so a question's number is not its row. The reveal keeps the
 * dispatcher off, while shorter waits go through Touch_Method.
 */
#include "game/play/Playarea.h"

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/platform/System.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/frame/Helpers.h"
#include "game/frame/Language.h"
#include "game/frame/Texts.h"
#include "game/lifelines/AudiencePoll.h"
#include "game/lifelines/PhoneOnFriend.h"
#include "game/menus/ExitPopup.h"
#include "game/play/PrizeList.h"
#include "game/play/WrongAns.h"
#include "game/questions/EasyQuestion.h"
#include "game/questions/Shuffle.h"

using namespace engine;

namespace {

constexpr const char* kFont = "commonfont.ttf";
constexpr const char* kBlueBox = "PA_AnsBox_Blue.png";
// Questions from this one on are untimed: the countdown frame leaves the
// screen and no tick runs.
constexpr int kFirstUntimedQuestion = 11;
// Popups sit above the screen's nodes and below the dimmer.
constexpr int kPopupZ = 100;

// One entry for each of the 16 questions, at index question minus 1. They are display texts with
// Indian digit grouping, not numbers to calculate with.
const std::vector<std::string> kPrizeLadder = {
    "1,000",    "2,000",    "3,000",     "5,000",     "10,000",    "20,000",    "40,000",      "80,000",
    "1,60,000", "3,20,000", "6,40,000", "12,50,000", "25,00,000", "50,00,000", "1,00,00,000", "7,00,00,000",
};

// Four fades: the reveal blink of a right or wrong option.
ActionPtr blinkFourTimes()
{
    // Each round takes 0.4 s, so the blink lasts 1.6 s and ends at full opacity.
    return act::repeat(act::seq(act::fadeTo(0.2, 150), act::fadeTo(0.2, 255)), 4);
}

// The names and shortcut keys keyboard and gamepad players reach them by;
// the fourth lifeline slot never shows, so it has none.
std::string lifelineName(std::size_t lifeline)
{
    constexpr Text kNames[3] = {Text::AudiencePoll, Text::PhoneAFriend, Text::FiftyFifty};
    // The test keeps index 3 from reading past the three names.
    return lifeline < 3 ? tr(kNames[lifeline]) : "";
}
constexpr const char* kOptionLetters[4] = {"A", "B", "C", "D"};
constexpr const char* kShortcuts[4] = {"a1", "b2", "c3", "d4"};

// Counts from 0, unlike the picture files: the second lifeline's key is "VideoAdshow_1".
std::string videoOfferKey(int lifeline) { return format("VideoAdshow_%d", lifeline); }

}  // namespace

// ---------------------------------------------------------------- creation

bool Playarea::initContent()
{
    timeLeft = 60;
    prizeLadder = kPrizeLadder;

    questionBank = EasyQuestion::create();
    // Without a bank there are no texts to show, so the scene fails before anything is laid out.
    // The bank has to be in place before create_playarea, which reads the first question from it.
    if (questionBank == nullptr) return false;
    addChild(questionBank);

    background = Sprite::create("PA_Bg.png");
    background->setPosition(568, 320);
    addChild(background, 0);

    dimmer = Sprite::create("BGFullBlack.png");
    dimmer->setPosition(568, 320);
    // Above the popups at 100, so once faded in it covers them too. It starts transparent.
    addChild(dimmer, 1000);
    dimmer->setOpacity(0);

    create_playarea();

    runAction(act::seq(act::delay(1.0), act::call([] { playSound("StartSOund.MP3"); })));
    return true;
}

void Playarea::create_playarea()
{
    quitButton = Sprite::create(wordedImage("PA_Quit.png"));
    quitButton->setPosition(93, 588);
    quitButton->setFocusName(tr(Text::Quit));
    addChild(quitButton, 0);

    timerBox = Sprite::create("PA_Timer.png");
    timerBox->setPosition(104, 451);
    addChild(timerBox, 0);

    timerText = Label::createWithTTF("60", kFont, 43);
    timerText->setPosition(113, 40);
    timerText->setTextColor(Color4B{255, 99, 71, 255});
    timerBox->addChild(timerText, 3);

    questionBox = Sprite::create("PA_QuesBox.png");
    questionBox->setPosition(568, 354);
    addChild(questionBox, 0);

    // Kept as the home positions, because every question moves the boxes away and has to bring
    // them back to exactly these places.
    ansBoxPos = {Vec2{281, 241}, Vec2{855, 241}, Vec2{281, 154}, Vec2{855, 154}};

    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ansBox[k] = Sprite::create(kBlueBox);
        ansBox[k]->setPosition(ansBoxPos[k]);
        ansBox[k]->setFocusShortcuts(kShortcuts[k]);
        addChild(ansBox[k], 0);

        lifeLine[k] = Sprite::create(format("PA_LifeLine_%d.png", i + 1));
        // The slots stand at x 438, 538, 638 and 738, above the screen until the drop at the end
        // of this method.
        lifeLine[k]->setPosition(438.0f + 100.0f * static_cast<float>(i), 951);
        lifeLine[k]->setFocusName(lifelineName(k));
        addChild(lifeLine[k], 0);

        watchVideo[k] = Sprite::create("WatchVideo.png");
        const Size s = lifeLine[k]->getContentSize();
        watchVideo[k]->setPosition(s.width / 2, s.height / 2);
        // As a child of the lifeline the badge drops with it. Its opacity is also state: 255 means
        // that a press asks for the video instead of using the lifeline.
        lifeLine[k]->addChild(watchVideo[k], 0);
        watchVideo[k]->setOpacity(0);
    }
    // The fourth slot is loaded but never shown and never reacts.
    lifeLine[3]->setOpacity(0);
    watchVideo[3]->setOpacity(0);

    static constexpr const char* kLetters[4] = {"A:", "B:", "C:", "D:"};
    // The letters belong to the boxes and are made once; the option texts beside them are replaced
    // for each question.
    for (std::size_t i = 0; i < 4; ++i) {
        Label* letter = Label::createWithTTF(kLetters[i], kFont, 43);
        letter->setPosition(50, 30);
        letter->setTextColor(Color4B{255, 255, 255, 255});
        ansBox[i]->addChild(letter, 3);
    }

    answerRound[0] = Sprite::create("PA_AnsBOXRound.png");
    answerRound[0]->setPosition(568, 241);
    addChild(answerRound[0], 0);
    answerRound[1] = Sprite::create("PA_AnsBOXRound.png");
    answerRound[1]->setPosition(568, 154);
    addChild(answerRound[1], 0);

    rupeeShow = Sprite::create("PA_CurrentRupeeShow.png");
    rupeeShow->setPosition(1001, 591);
    addChild(rupeeShow, 0);

    rupeeText = Label::createWithTTF(format("%s", currentPrize().c_str()), kFont, 50);
    const Size rs = rupeeShow->getContentSize();
    rupeeText->setPosition(rs.width / 2, rs.height / 2);
    rupeeText->setDimensions(221, 52);
    rupeeText->setOverflow(Overflow::Shrink);
    rupeeText->setAlignment(TextHAlign::Center, TextVAlign::Center);
    rupeeText->setTextColor(Color4B{0, 255, 0, 255});
    rupeeShow->addChild(rupeeText, 3);
    rupeeText->runAction(act::repeatForever(act::seq(act::fadeTo(0.25, 175), act::fadeTo(0.25, 255))));

    rupeeListButton = Sprite::create("PA_RupeeListBtn.png");
    rupeeListButton->setPosition(1079, 457);
    rupeeListButton->setFocusName(tr(Text::PrizeList));
    addChild(rupeeListButton, 0);

    makeQuestionText();
    for (int i = 0; i < 4; ++i) makeAnswerText(i);

    QuestionStart(1.5f);

    // The drops start at 5.0, 5.25, 5.5 and 5.75 s and take half a second, from y 951 to 451. The
    // last ends at 6.25 s, just before the touch hold of the first question runs out at 6.4 s.
    for (std::size_t i = 0; i < 4; ++i) {
        lifeLine[i]->runAction(act::seq(act::delay(5.0 + 0.25 * static_cast<double>(i)),
                                        act::backOut(act::moveBy(0.5, {0, -500}))));
    }
}

Playarea::TextBox Playarea::questionTextBox()
{
    // PA_QuesBox.png's plate is 120 high: room for two Hindi lines.
    if (currentLanguage() == Language::Hindi) return {50, {1015, 104}};
    // The font size is the same for both languages; only the height differs, because Shrink would
    // otherwise make the taller Hindi lines smaller to fit.
    return {50, {1015, 65}};
}

Playarea::TextBox Playarea::optionTextBox()
{
    // The option frames' plate is 62 high: one Hindi line at the full size.
    if (currentLanguage() == Language::Hindi) return {44, {411, 58}};
    return {44, {411, 44}};
}

void Playarea::makeQuestionText()
{
    // Makes a new label on each call and does not look for an old one. The caller has to remove
    // that first, or two texts would lie on top of each other.
    const TextBox b = questionTextBox();
    questionText = Label::createWithTTF(getMainQuestion(), textFont(), b.fontSize);
    const Size s = questionBox->getContentSize();
    questionText->setPosition(s.width / 2, s.height / 2);
    questionText->setTextColor(Color4B{255, 255, 102, 255});
    questionText->setDimensions(b.box.width, b.box.height);
    questionText->setOverflow(Overflow::Shrink);
    questionText->setAlignment(TextHAlign::Center, TextVAlign::Center);
    questionBox->addChild(questionText, 3);
}

void Playarea::makeAnswerText(int i)
{
    const auto k = static_cast<std::size_t>(i);
    const TextBox b = optionTextBox();
    // The option index counts from 0 but getAnsBox from 1, so option 0 asks for type 1.
    ansText[k] = Label::createWithTTF(getAnsBox(i + 1), textFont(), b.fontSize);
    ansText[k]->setPosition(295, ansBox[k]->getContentSize().height / 2);
    ansText[k]->setTextColor(Color4B{255, 255, 255, 255});
    ansText[k]->setDimensions(b.box.width, b.box.height);
    ansText[k]->setOverflow(Overflow::Shrink);
    ansText[k]->setAlignment(TextHAlign::Left, TextVAlign::Center);
    ansBox[k]->addChild(ansText[k], 3);
    // Also gives back the focus name of an option that the 50:50 emptied on the question before.
    ansBox[k]->setFocusName(std::string(kOptionLetters[k]) + ": " + ansText[k]->getString());
}

// ----------------------------------------------------------- question flow

void Playarea::QuestionStart(float delay)
{
    // Hidden at once, since they fade in again only after the options have arrived.
    for (Sprite* round : answerRound) round->setOpacity(0);

    // The texts are made anew rather than rewritten. For the options this also brings back full
    // opacity, which the 50:50 takes away and onTouchBegan requires.
    if (questionText) questionText->removeFromParent();
    makeQuestionText();
    for (int i = 0; i < 4; ++i) {
        if (ansText[static_cast<std::size_t>(i)]) ansText[static_cast<std::size_t>(i)]->removeFromParent();
        makeAnswerText(i);
    }
    for (Sprite* box : ansBox) {
        box->setTexture(kBlueBox);
        box->setAccessHidden(false);  // all four are options again
    }

    // Off stage: the question below the screen, the options to the sides.
    questionBox->setPosition(568, -246);
    // A goes from x 281 to -319 and B from 855 to 1455. The entrance below moves each by the same
    // 600 the other way, so this distance and that one have to stay equal, as do the question's
    // 354 and -246.
    for (std::size_t i = 0; i < 4; ++i) ansBox[i]->setPosition(ansBoxPos[i] + Vec2{slideSide(i) * 600.0f, 0});

    engine::log("Ans is : %s", getAnsinString().c_str());
    rupeeText->setString(format("%s", currentPrize().c_str()));
    // The spoken text is read from the labels, so it has to follow the refill above.
    if (hasAnnouncer()) {
        std::string said = tr(Text::SaidQuestion, {std::to_string(CurrentQuestion), rupeeText->getString(),
                                                   questionText->getString()});
        for (std::size_t i = 0; i < 4; ++i) said += tr(Text::SaidOption, {kOptionLetters[i], ansText[i]->getString()});
        announce(said);
    }

    runAction(act::seq(act::delay(delay), act::call([this] {
                           if (PrizeList* list = PrizeList::create()) {
                               addChild(list, kPopupZ);
                               list->Methodcall(1.0f);
                           }
                       })));

    // The whole entrance hangs on t. With a delay of 1.5 it is 2.9: the question moves at 2.9 s,
    // the options at 4.9 s, the rounds fade in from 5.4 s, and touches and countdown begin at 6.4
    // s. With the 1.0 used by advance, each comes half a second sooner.
    const auto t = static_cast<float>(static_cast<double>(delay) + 1.4);
    questionBox->runAction(act::seq(act::delay(t), act::backOut(act::moveBy(0.5, {0, 600}))));
    for (std::size_t i = 0; i < 4; ++i) {
        ansBox[i]->runAction(
            act::seq(act::delay(t + 2.0), act::backOut(act::moveBy(0.5, {-slideSide(i) * 600.0f, 0}))));
    }
    for (Sprite* round : answerRound) round->runAction(act::seq(act::delay(t + 2.5), act::fadeTo(0.5, 255)));

    // The options land at t + 2.5 and the rounds are solid at t + 3.0, so the hold ends only once
    // everything is in place.
    Touch_Method(t + 3.5f);

    if (CurrentQuestion >= kFirstUntimedQuestion) {
        // Untimed from here to the end of the game: the frame stays away and
        // nothing counts down, seen or unseen.
        timerBox->setPosition(100000, 100000);
    } else {
        timerText->setString("60");
        timeLeft = 60;
        // Starts with the end of the touch hold, so no time is lost during the entrance. The label
        // shows 60 until then.
        Director::instance().scheduler().scheduleOnce(this, "TimerStart", t + 3.5, [this] { TimerStart(); });
    }
}

float Playarea::slideSide(std::size_t option)
{
    // A and C come from the left, B and D from the right.
    return option % 2 == 0 ? -1.0f : 1.0f;
}

std::string Playarea::currentPrize() const
{
    // Questions 1 to 16 have a prize; anything else is logged and gives an empty text. The lower
    // bound is tested first, before the cast to an unsigned type.
    if (CurrentQuestion < 1 || static_cast<std::size_t>(CurrentQuestion) > prizeLadder.size()) {
        engine::log("no prize for question %d", CurrentQuestion);
        return {};
    }
    return prizeLadder[static_cast<std::size_t>(CurrentQuestion - 1)];
}

int Playarea::currentRow() const
{
    // Translates the question number into a bank row: if playOrder began 7, 2, question 2 would
    // use row 2. A number outside the order gives -1, which the callers test before they touch a
    // column.
    if (questionBank == nullptr || CurrentQuestion < 1 ||
        static_cast<std::size_t>(CurrentQuestion) > questionBank->playOrder.size()) {
        engine::log("question %d is not in the play order", CurrentQuestion);
        return -1;
    }
    return questionBank->playOrder[static_cast<std::size_t>(CurrentQuestion - 1)];
}

std::string Playarea::bankText(const std::vector<std::string_view>& column, int row)
{
    // Each column is checked against its own length, so a shorter one yields an empty text rather
    // than a read past its end.
    if (row < 0 || static_cast<std::size_t>(row) >= column.size()) {
        engine::log("bank row %d is out of range", row);
        return {};
    }
    // Copies the view, so the result does not depend on the bank's storage.
    return std::string(column[static_cast<std::size_t>(row)]);
}

std::string Playarea::getMainQuestion()
{
    const int r = currentRow();
    if (r < 0) return {};
    return bankText(questionBank->questionTexts, r);
}

std::string Playarea::getAnsBox(int type)
{
    const int r = currentRow();
    if (r < 0) return {};
    engine::log("Current Question No = %d", r);
    // Types count from 1, and any value other than 1, 2 or 3 gives the fourth option.
    switch (type) {
    case 1: return bankText(questionBank->option1Texts, r);
    case 2: return bankText(questionBank->option2Texts, r);
    case 3: return bankText(questionBank->option3Texts, r);
    default: return bankText(questionBank->option4Texts, r);
    }
}

int Playarea::getFinalAns()
{
    // The result counts from 0 to match ansBox and ansText, while the bank counts from 1: a stored
    // 3 becomes 2, option C. A row that cannot be read gives 0, the same value as option A.
    const int r = currentRow();
    if (r < 0) return 0;
    if (static_cast<std::size_t>(r) >= questionBank->rightAnswers.size()) {
        engine::log("bank row %d is out of range", r);
        return 0;
    }
    const int index = questionBank->rightAnswers[static_cast<std::size_t>(r)] - 1;
    engine::log("Final ANs= %d", index);
    return index;
}

std::string Playarea::getAnsinString()
{
    const int r = currentRow();
    if (r < 0) return {};
    engine::log("Current Question No = %d", r);
    // These cases count from 0, one lower than those of getAnsBox, because they come from
    // getFinalAns.
    switch (getFinalAns()) {
    case 0: return bankText(questionBank->option1Texts, r);
    case 1: return bankText(questionBank->option2Texts, r);
    case 2: return bankText(questionBank->option3Texts, r);
    default: return bankText(questionBank->option4Texts, r);
    }
}

std::string Playarea::spokenRightOption()
{
    // Read straight from the bank: the accessors above write to the log.
    const int r = currentRow();
    if (r < 0 || static_cast<std::size_t>(r) >= questionBank->rightAnswers.size()) return {};
    const int right = questionBank->rightAnswers[static_cast<std::size_t>(r)] - 1;
    // The index goes straight into two arrays of four, so anything outside 0 to 3 gives an empty
    // text.
    if (right < 0 || right > 3) return {};
    return std::string(kOptionLetters[right]) + ": " + ansText[static_cast<std::size_t>(right)]->getString();
}

std::string Playarea::guaranteedAmount(int question)
{
    // Takes the number of the question being played, not the last one answered. Failing on
    // question 5 leaves "0", on question 6 "10,000", the prize of question 5, and from question 11
    // on "3,20,000", the prize of question 10. A change to the ladder has to be carried over here
    // by hand.
    if (question <= 5) return "0";
    if (question <= 10) return "10,000";
    return "3,20,000";
}

void Playarea::answer(int option)
{
    const auto k = static_cast<std::size_t>(option);
    TapSound();
    TouchOff();  // stays off until the next question is ready
    ansBox[k]->setTexture("PA_AnsBox_Yellow.png");
    // Stopped before the reveal, so the time cannot run out while the result is being shown.
    TimerStop();
    if (hasAnnouncer()) announce(tr(Text::SaidLockedIn, {kOptionLetters[k], ansText[k]->getString()}));

    // A right answer waits 1.0 s, blinks for 1.6 s and calls advance 0.7 s later, 3.3 s after the
    // tap. The fade runs on the dimmer itself, so this sequence needs its own equal delay; advance
    // then swaps the questions while the screen is black.
    if (getFinalAns() == option) {
        engine::log("Ans Right");
        ansBox[k]->runAction(act::seq(act::delay(1.0), act::call([this, k] {
                                          playSound("RightQues.mp3");
                                          ansBox[k]->setTexture("PA_AnsBox_Green.png");
                                          if (hasAnnouncer()) {
                                              announce(tr(Text::SaidRightAnswer, {rupeeText->getString()}));
                                          }
                                      }),
                                      blinkFourTimes(),
                                      act::call([this] { dimmer->runAction(act::fadeTo(0.7, 255)); }),
                                      act::delay(0.7), act::call([this] { advance(); })));
    } else {
        engine::log("wrong Ans");
        // After the same pause and blink the popup opens, 2.6 s after the tap. CurrentQuestion has
        // not moved, so the answer and the amount handed over are those of the question just
        // missed.
        ansBox[k]->runAction(act::seq(act::delay(1.0), act::call([this, k] {
                                          ansBox[k]->setTexture("PA_AnsBox_Red.png");
                                          playSound("FailQuest.mp3");
                                          if (hasAnnouncer()) {
                                              announce(tr(Text::SaidWrongAnswer, {spokenRightOption()}));
                                          }
                                      }),
                                      blinkFourTimes(), act::call([this] {
                                          WrongAns* popup = WrongAns::create();
                                          if (popup == nullptr) return;
                                          addChild(popup, kPopupZ);
                                          popup->create_playarea(getAnsinString(),
                                                                 guaranteedAmount(CurrentQuestion), false);
                                      })));
    }
}

void Playarea::advance()
{
    // Raised first, because QuestionStart reads prize, texts and timing from it.
    CurrentQuestion = CurrentQuestion + 1;
    // One past the 16 prizes: the game is won and no further question is started. The dimmer has
    // to fade away here as well, since it lies above the popup.
    if (CurrentQuestion == 17) {
        dimmer->runAction(act::fadeTo(0.3, 0));
        if (WrongAns* popup = WrongAns::create()) {
            addChild(popup, kPopupZ);
            popup->LatsQuest_PlayArea();
        }
        return;
    }
    // Undoes the TouchOff in answer; QuestionStart then sets its own hold for the length of the
    // entrance.
    TouchOn();
    QuestionStart(1.0f);
    dimmer->runAction(act::fadeTo(0.7, 0));
}

// ----------------------------------------------------------------- timer

void Playarea::TimerStart()
{
    if (CurrentQuestion >= kFirstUntimedQuestion) return;  // untimed: nothing to resume

    // Each call is one tick: it takes a second off and books the next call on the label. The first
    // call therefore turns 60 into 59 at once, and 0 comes 59 s later. It must not be called while
    // a tick is pending, or two chains would count down together.
    timeLeft = timeLeft - 1;
    timerText->runAction(act::seq(act::delay(1.0), act::call([this] { TimerStart(); })));
    timerText->setString(format("%d", timeLeft));
    if (hasAnnouncer() && (timeLeft == 30 || timeLeft == 10 || timeLeft == 5)) {
        announce(tr(Text::SaidSecondsLeft, {std::to_string(timeLeft)}));
    }
    // Sounds on each tick from 9 down to 0.
    if (timeLeft < 10) playSound("ClockSound.mp3");
    if (timeLeft == 0) {
        // The next tick is already booked above and has to be called off, or the count would go on
        // to -1 behind the popup.
        timerText->stopAllActions();
        WrongAns* popup = WrongAns::create();
        if (popup == nullptr) return;
        addChild(popup, kPopupZ);
        popup->TimeOver_PlayArea(getAnsinString(), guaranteedAmount(CurrentQuestion));
    }
}

// Ends the chain of ticks, which live as actions on the label, and keeps timeLeft. A later
// TimerStart carries on from there: stopped at 42, it shows 41 at once.
void Playarea::TimerStop() { timerText->stopAllActions(); }

// ---------------------------------------------------------------- touches

bool Playarea::onTouchBegan(Touch& touch)
{
    updateTouchLocation(touch);

    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The opacity test shuts out the options that the 50:50 has removed, whose boxes are still
        // on screen and would be hit.
        if (ansBox[k]->hitTest(touchLocation) && ansText[k]->getOpacity() == 255) {
            answer(i);
            return true;
        }
    }

    if (rupeeListButton->hitTest(touchLocation)) {
        TapEffect(rupeeListButton);
        TapSound();
        Touch_Method(0.4f);
        // Looking at the prize list does not stop the countdown, unlike quitting and the
        // lifelines.
        if (PrizeList* list = PrizeList::create()) {
            addChild(list, kPopupZ);
            list->Methodcall(2.0f);
        }
    } else if (quitButton->hitTest(touchLocation)) {
        TapEffect(quitButton);
        TapSound();
        if (ExitPopup* popup = ExitPopup::create()) addChild(popup, kPopupZ);
        Touch_Method(0.4f);
        TimerStop();
    } else if (lifelineHit(0)) {
        useLifeline(0);
    } else if (lifelineHit(1)) {
        useLifeline(1);
    } else if (lifelineHit(2)) {
        useFiftyFifty();
    }
    return true;
}

bool Playarea::lifelineHit(int k) const
{
    const Sprite* l = lifeLine[static_cast<std::size_t>(k)];
    // Full opacity stands for usable: a spent lifeline is dimmed to 160 and the hidden fourth slot
    // is at 0.
    return l->getOpacity() == 255 && l->hitTest(touchLocation);
}

// ---------------------------------------------------------------- lifelines

void Playarea::useLifeline(int k)
{
    const auto i = static_cast<std::size_t>(k);
    // The badge turns the press into a request for the video and nothing else. Hiding it here
    // means that the following press uses the lifeline.
    if (watchVideo[i]->getOpacity() == 255) {
        // The buy-back offer: the video is asked for and the lifeline stays usable.
        watchVideo[i]->setOpacity(0);
        lifeLine[i]->setAccessState({});
        CommonClass::ShowRewardedVideo();
        return;
    }

    // Dimmed as spent first; a stored offer below puts it back to 255.
    lifeLine[i]->setOpacity(160);
    // A used lifeline never shows its badge: an offer still pending from the
    // use just before (phone a friend can be closed within its second) is
    // called off rather than left where no touch can reach it.
    watchVideo[i]->stopAllActions();
    const std::string key = videoOfferKey(k);
    // The stored flag is good for one offer. It is cleared and flushed as soon as it is taken up,
    // so if nothing sets it again, the next use leaves the lifeline dimmed for good.
    if (settings().getBool(key)) {
        // Used all the same: a press now asks for the video, as the badge shows.
        watchVideo[i]->runAction(act::seq(act::delay(1.0),
                                          act::call([this, i] { lifeLine[i]->setAccessState(tr(Text::UsedOffer)); }),
                                          act::fadeTo(0, 255)));
        lifeLine[i]->setOpacity(255);
        settings().setBool(key, false);
        settings().flush();
    }
    // Used up for good, it takes no tap: out of the focus too.
    if (lifeLine[i]->getOpacity() != 255) lifeLine[i]->setFocusName({});
    TapEffect(lifeLine[i]);
    TapSound();
    playSound("LIFELINE.mp3");

    // The popup waits 0.4 s for the tap effect. Both kinds receive the right option counted from
    // 0.
    runAction(act::seq(act::delay(0.4), act::call([this, k] {
                           const int right = getFinalAns();
                           if (k == 0) {
                               if (AudiencePoll* popup = AudiencePoll::create()) {
                                   addChild(popup, kPopupZ);
                                   popup->create_playarea(right);
                               }
                           } else if (PhoneOnFriend* popup = PhoneOnFriend::create()) {
                               addChild(popup, kPopupZ);
                               popup->create_playarea(right);
                           }
                       })));

    // Longer than the 0.4 s before the popup, so no touch gets through to the screen in between.
    Touch_Method(0.6f);
    TimerStop();
}

void Playarea::useFiftyFifty()
{
    TapEffect(lifeLine[2]);
    TapSound();
    playSound("LIFELINE.mp3");

    // Collects the indexes of the wrong options: with C right, 2, the list is 0, 1, 3. The shuffle
    // decides their order, and the first two are taken away, so the third stays beside the right
    // one.
    const int right = getFinalAns();
    std::vector<int> wrong;
    for (int i = 0; i < 4; ++i) {
        if (i != right) wrong.push_back(i);
    }
    // Fresh draw at every test: at least two passes, at most eight.
    for (std::uint32_t passes = 0; passes < engine::arc4random() % 7 + 2; ++passes) shufflePass(wrong);

    // The list is captured by value, because the local one is gone when this runs 0.4 s later.
    runAction(act::seq(act::delay(0.4), act::call([this, wrong] {
                           lifeLine[2]->setOpacity(160);
                           lifeLine[2]->setFocusName({});
                           // After a shuffle to 3, 0, 1 the options D and A disappear and B stays
                           // next to C. Only the text is made transparent; the box stays, and its
                           // opacity of 0 is what later tests go by.
                           for (int w : {wrong[0], wrong[1]}) {
                               ansText[static_cast<std::size_t>(w)]->setOpacity(0);
                               ansBox[static_cast<std::size_t>(w)]->setFocusName({});  // no longer an answer
                               ansBox[static_cast<std::size_t>(w)]->setAccessHidden(true);  // nor its letter
                           }
                           if (hasAnnouncer()) {
                               std::vector<std::string> left;
                               for (std::size_t i = 0; i < 4; ++i) {
                                   // Has to run after the loop above, since it finds the remaining
                                   // options by the opacity just set.
                                   if (ansText[i]->getOpacity() == 0) continue;
                                   left.push_back(std::string(kOptionLetters[i]) + ": " + ansText[i]->getString());
                               }
                               if (left.size() == 2) {
                                   announce(tr(Text::SaidFiftyFifty, {left[0], left[1]}));
                               }
                           }
                       })));

    // Outlasts the 0.4 s wait, so an option about to disappear cannot be tapped before it does.
    Touch_Method(0.6f);
    TimerStop();  // the 50:50 never resumes the countdown
}
