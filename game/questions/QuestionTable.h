#pragma once
// The compiled-in question bank: one row per question, four options and the
// number (1 to 4) of the right one. The rows themselves are in
// questions.inc (English) and questions_hi.inc (Hindi), one per line, for
// content editors. The two files go row for row: the same row number is the
// same question with its right option in the same place.

#include <cstddef>
#include <span>

#include "game/frame/Language.h"

struct QuestionRow {
    const char* question;
    const char* option1;
    const char* option2;
    const char* option3;
    const char* option4;
    int right;
};

std::span<const QuestionRow> questionTable(Language language = Language::English);
