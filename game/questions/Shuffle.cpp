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

Mt19937& sharedShuffleGenerator()
{
    static Mt19937 generator;  // default seed 5489
    return generator;
}

void shufflePass(std::vector<int>& values)
{
    const std::size_t n = values.size();
    if (n < 2) return;
    std::lock_guard<std::mutex> lock(generatorLock());
    Mt19937& g = sharedShuffleGenerator();
    int* v = values.data();
    const auto last = static_cast<std::uint32_t>(n - 1);
    for (std::uint32_t k = 0; k < last; ++k) {
        const std::uint32_t j = uniformBelow(g, last - k + 1);
        if (j != 0) std::swap(v[k], v[k + j]);
    }
}
