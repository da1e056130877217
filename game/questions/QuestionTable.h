#pragma once
// The compiled-in question bank: one row per question, four options and the
// number (1 to 4) of the right one. The rows themselves are in
// questions.inc, one per line, for content editors.

#include <cstddef>
#include <span>

struct QuestionRow {
    const char* question;
    const char* option1;
    const char* option2;
    const char* option3;
    const char* option4;
    int right;
};

std::span<const QuestionRow> questionTable();
