#pragma once
// Plays a whole game in-process as fast as the engine runs: launch, menu,
// loading, sixteen right answers, the win, home, and the menu again.

#include <cstdint>

struct BotResult {
    bool won = false;
    double gameSeconds = 0;  // virtual time played
    std::uint64_t frames = 0;
};

// Starts a fresh session (no trace, memory settings, fixed random draws) and
// plays until the main menu is shown again after the win.
BotResult playWinningGame();
