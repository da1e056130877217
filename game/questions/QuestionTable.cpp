/*
 * Compiles the question rows into a constant array and hands out a view of it, without copying.
 */
#include "game/questions/QuestionTable.h"

namespace {
constexpr QuestionRow kRows[] = {
#include "game/questions/questions.inc"
};
}  // namespace

std::span<const QuestionRow> questionTable() { return kRows; }
