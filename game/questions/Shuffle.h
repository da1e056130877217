#pragma once
// The process-wide shuffle shared by the play order and the 50:50 lifeline:
// one Mersenne Twister with its default seed, never reseeded, locked while a
// pass runs.

#include <cstdint>
#include <vector>

#include "game/questions/Mt19937.h"

Mt19937& sharedShuffleGenerator();

// A uniform draw from 0 .. bound-1 exactly as the standard library's
// uniform_int_distribution makes it from a 32-bit generator (the
// multiply-and-reject method), taking its raw numbers from `next`: inlined in
// the hot shuffle loop. A test keeps the two equal.
template <class Next>
std::uint32_t uniformBelow(Next&& next, std::uint32_t bound)
{
    std::uint64_t product = std::uint64_t{next()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = std::uint64_t{next()} * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

// One Fisher-Yates pass from the front: for k = 0 .. n-2, draw j uniformly
// from 0 .. n-1-k and swap k with k + j when j is not 0.
void shufflePass(std::vector<int>& values);
