#pragma once
// The headless driver: a virtual clock, input from a script, and a trace of
// what the game did, as JSON Lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/System.h"

namespace headless {

struct Options {
    std::string script;            // empty: no input; "-": standard input
    std::string trace = "-";       // "-": standard output
    double until = 600;
    std::vector<std::uint32_t> arc4random;  // empty: the real source
    std::optional<engine::LocalDate> date;
    std::string settings;          // empty: in memory
    std::string assets;            // empty: found next to the program
    std::string javaMissing;
    bool quiet = false;
    // "en" or "hi"; nothing: the stored choice, else English.
    std::optional<std::string> language;
    // The monkey: random play of many games.
    std::optional<std::uint64_t> monkeySeed;
    std::uint64_t monkeyGames = 1;
};

// Parses the command line (after "--headless"); nothing, and a message naming
// the option, when it is bad.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

int runFromCommandLine(int argc, char** argv);

}  // namespace headless
