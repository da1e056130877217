#include "game/questions/Shuffle.h"

#include <algorithm>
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
    // The generator's outputs are taken in blocks into a buffer of the
    // pass's own, so that the loop neither calls into the generator per draw
    // nor reloads its state after every swap (stores into the int values
    // may alias its uint32_t words). The draws are the same, in the same
    // order, as one call per draw would give: a block never holds more than
    // the positions still to come need, so the generator is left exactly
    // where the pass's last draw leaves it.
    constexpr std::uint32_t kBlock = 512;
    std::uint32_t raw[kBlock];
    std::uint32_t have = 0, used = 0;
    std::uint32_t k = 0;
    const auto next = [&]() {
        if (used == have) {
            have = std::min(kBlock, last - k);
            g.take(raw, have);
            used = 0;
        }
        return raw[used++];
    };
    for (; k < last; ++k) {
        const std::uint32_t j = uniformBelow(next, last - k + 1);
        if (j != 0) std::swap(v[k], v[k + j]);
    }
}
