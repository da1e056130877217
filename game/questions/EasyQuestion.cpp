/*
 * Copies the question table of the current language into parallel columns, then shuffles a list of
 * row numbers instead of the rows. A row number taken from playOrder therefore fits every column,
 * and the columns must never be reordered on their own.
 */
#include "game/questions/EasyQuestion.h"

#include <numeric>

#include "engine/core/Log.h"
#include "engine/platform/System.h"
#include "engine/scene/Sprite.h"
#include "game/questions/QuestionTable.h"
#include "game/questions/Shuffle.h"

bool EasyQuestion::initContent()
{
    engine::Sprite* background = engine::Sprite::create();
    background->setPosition(568, 320);
    addChild(background, 0);
    create_playarea();
    return true;
}

void EasyQuestion::create_playarea()
{
    const auto rows = questionTable(currentLanguage());
    for (auto* column : {&questionTexts, &option1Texts, &option2Texts, &option3Texts, &option4Texts}) {
        column->reserve(column->size() + rows.size());
    }
    rightAnswers.reserve(rightAnswers.size() + rows.size());
    for (const QuestionRow& row : rows) {
        questionTexts.emplace_back(row.question);
        option1Texts.emplace_back(row.option1);
        option2Texts.emplace_back(row.option2);
        option3Texts.emplace_back(row.option3);
        option4Texts.emplace_back(row.option4);
        rightAnswers.push_back(row.right);
    }
    playOrder.resize(questionTexts.size());
    std::iota(playOrder.begin(), playOrder.end(), 0);

    const std::uint32_t r = engine::arc4random();
    // Between 11 and 101 passes: r % 91 is 0 to 90. The generator behind shufflePass starts from a
    // fixed seed, so this count is what varies the order from run to run.
    const std::uint32_t passes = r % 91 + 11;
    for (std::uint32_t i = 0; i < passes; ++i) shufflePass(playOrder);

    for (std::size_t i = 0; i < playOrder.size(); ++i) {
        engine::log("MainQuestion %d= %d", static_cast<int>(i), playOrder[i]);
    }
}
