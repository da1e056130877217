#pragma once
// The process-wide shuffle shared by the play order and the 50:50 lifeline:
// one Mersenne Twister with its default seed, never reseeded, locked while a
// pass runs.

#include <random>
#include <vector>

std::mt19937& sharedShuffleGenerator();

// One Fisher-Yates pass from the front: for k = 0 .. n-2, draw j uniformly
// from 0 .. n-1-k and swap k with k + j when j is not 0.
void shufflePass(std::vector<int>& values);
