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
    // The draws first, into a buffer of their own: stores into the values
    // could otherwise alias the generator's state and slow every draw.
    constexpr std::uint32_t kBlock = 512;
    std::uint32_t draws[kBlock];
    for (std::uint32_t base = 0; base < last; base += kBlock) {
        const std::uint32_t end = base + kBlock < last ? base + kBlock : last;
        for (std::uint32_t k = base; k < end; ++k) draws[k - base] = uniformBelow(g, last - k + 1);
        for (std::uint32_t k = base; k < end; ++k) {
            const std::uint32_t j = draws[k - base];
            if (j != 0) std::swap(v[k], v[k + j]);
        }
    }
}
