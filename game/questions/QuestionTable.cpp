/*
 * Compiles the two language banks into constant arrays and hands them out as spans that own
 * nothing.
 */
#include "game/questions/QuestionTable.h"

#include <iterator>

namespace {
constexpr QuestionRow kEnglish[] = {
#include "game/questions/questions.inc"
};
constexpr QuestionRow kHindi[] = {
#include "game/questions/questions_hi.inc"
};
static_assert(std::size(kEnglish) == std::size(kHindi), "the banks go row for row");
}  // namespace

std::span<const QuestionRow> questionTable(Language language)
{
    // Any language other than Hindi gets the English bank.
    if (language == Language::Hindi) return kHindi;
    return kEnglish;
}
