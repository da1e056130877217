#pragma once
// The question bank of one game: the compiled-in rows as parallel columns
// and the shuffled play order. It draws nothing.

#include <string_view>
#include <vector>

#include "game/frame/SceneKit.h"

class EasyQuestion : public SceneClass<EasyQuestion> {
public:
    static constexpr std::string_view kClassName = "EasyQuestion";

    // Column i of row r is element r of each sequence. The texts point into
    // the compiled-in table, which lives as long as the program.
    std::vector<std::string_view> questionTexts;
    std::vector<std::string_view> option1Texts;
    std::vector<std::string_view> option2Texts;
    std::vector<std::string_view> option3Texts;
    std::vector<std::string_view> option4Texts;
    std::vector<int> rightAnswers;
    // Bank indices in playing order: a permutation of 0 .. N-1.
    std::vector<int> playOrder;

    // Builds the columns and shuffles the play order; called once at creation.
    void create_playarea();

protected:
    bool initContent() override;
};
