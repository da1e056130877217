#pragma once
// The play screen: one game from the first question to the end-of-game
// popup. Layout and prize ladder, the question flow, the countdown, and the
// lifelines, quit and prize-list buttons.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/frame/SceneKit.h"

class EasyQuestion;

class Playarea : public SceneClass<Playarea> {
public:
    static constexpr std::string_view kClassName = "Playarea";

    EasyQuestion* questionBank = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* dimmer = nullptr;
    engine::Sprite* quitButton = nullptr;
    engine::Sprite* timerBox = nullptr;
    engine::Label* timerText = nullptr;
    int timeLeft = 60;
    engine::Sprite* questionBox = nullptr;
    engine::Label* questionText = nullptr;
    std::array<engine::Sprite*, 2> answerRound{};
    std::array<engine::Sprite*, 4> ansBox{};
    std::array<engine::Vec2, 4> ansBoxPos{};
    std::array<engine::Label*, 4> ansText{};
    std::array<engine::Sprite*, 4> lifeLine{};
    std::array<engine::Sprite*, 4> watchVideo{};
    engine::Sprite* rupeeShow = nullptr;
    engine::Label* rupeeText = nullptr;
    engine::Sprite* rupeeListButton = nullptr;
    // Prize for answering question n right is prizeLadder[n - 1].
    std::vector<std::string> prizeLadder;

    // Builds the screen's nodes and starts the first question.
    void create_playarea();
    // Brings question CurrentQuestion on screen after `delay` seconds.
    void QuestionStart(float delay);
    [[nodiscard]] std::string getMainQuestion();
    // Option 1..4 (any other value: option 4).
    [[nodiscard]] std::string getAnsBox(int type);
    [[nodiscard]] std::string getAnsinString();
    // Index 0..3 of the right option.
    [[nodiscard]] int getFinalAns();
    // One tick of the countdown; also starts and resumes it.
    void TimerStart();
    void TimerStop();

    // The amount kept after a wrong answer or time over on `question`.
    static std::string guaranteedAmount(int question);

    // A text's starting size and the box it shrinks to fit.
    struct TextBox {
        float fontSize;
        engine::Size box;
    };
    // The question's and an option's, in the language in force: Devanagari
    // needs a third more height than Latin (matras above, vowel signs below),
    // so its boxes are taller inside the same frames.
    static TextBox questionTextBox();
    static TextBox optionTextBox();

protected:
    bool initContent() override;
    bool onTouchBegan(engine::Touch& touch) override;

private:
    // Fresh question and option labels for the current question.
    void makeQuestionText();
    void makeAnswerText(int option);
    // -1 for options that slide in from the left (A, C), +1 from the right.
    static float slideSide(std::size_t option);
    // Prize of the current question; empty (and a log line) out of range.
    [[nodiscard]] std::string currentPrize() const;
    // Bank row of the current question, or -1 (and a log line).
    [[nodiscard]] int currentRow() const;
    static std::string bankText(const std::vector<std::string_view>& column, int row);

    // The option `option` was touched: lock, reveal, then advance or end.
    void answer(int option);
    // "C: <text>" of the right option, for a listening player.
    [[nodiscard]] std::string spokenRightOption();
    // After a right answer: the next question or the last-question popup.
    void advance();

    [[nodiscard]] bool lifelineHit(int k) const;
    // Audience poll (0) or phone a friend (1), with the video buy-back.
    void useLifeline(int k);
    void useFiftyFifty();
};
