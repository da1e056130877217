#include "game/questions/Shuffle.h"

#include <mutex>
#include <utility>

namespace {
std::mutex& generatorLock()
{
    static std::mutex m;
    return m;
}
}  // namespace

std::mt19937& sharedShuffleGenerator()
{
    static std::mt19937 generator;  // default seed 5489
    return generator;
}

void shufflePass(std::vector<int>& values)
{
    const std::size_t n = values.size();
    if (n < 2) return;
    std::lock_guard<std::mutex> lock(generatorLock());
    std::mt19937& g = sharedShuffleGenerator();
    for (std::size_t k = 0; k + 1 < n; ++k) {
        std::uniform_int_distribution<std::size_t> draw(0, n - 1 - k);
        const std::size_t j = draw(g);
        if (j != 0) std::swap(values[k], values[k + j]);
    }
}
