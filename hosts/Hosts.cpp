/*
 * Chooses what the program does from its arguments: a dump of the question bank, the headless
 * driver or, with neither flag, the desktop window.
 */
#include "hosts/Hosts.h"

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "game/questions/QuestionTable.h"
#include "hosts/desktop/Desktop.h"
#include "hosts/headless/Driver.h"

namespace {

// The compiled-in bank as JSON Lines, for content editors and reviewers:
// English, or Hindi with "--dump-questions hi".
int dumpQuestions(Language language)
{
    const auto rows = questionTable(language);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QuestionRow& r = rows[i];
        // The ordered type keeps the keys in the order they are set here.
        nlohmann::ordered_json row;
        row["index"] = i;
        row["question"] = r.question;
        row["options"] = {r.option1, r.option2, r.option3, r.option4};
        row["right"] = r.right;
        // Indent -1 keeps each row on one line, false leaves Devanagari unescaped, and replace
        // substitutes invalid UTF-8 where the default would throw.
        const std::string line = row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

}  // namespace

int quizzaroMain(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump-questions") == 0) {
            // The language counts only directly after the flag; anything else there means English.
            const bool hindi = i + 1 < argc && std::strcmp(argv[i + 1], "hi") == 0;
            return dumpQuestions(hindi ? Language::Hindi : Language::English);
        }
    }
    // A second loop, so that a dump wins even when --headless stands before it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) return headless::runFromCommandLine(argc, argv);
    }
    return desktop::runFromCommandLine(argc, argv);
}
