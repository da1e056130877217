#pragma once
// The 32-bit Mersenne Twister, bit for bit the standard library's mt19937,
// written for speed: the state is kept in 32-bit words and each twist
// tempers all 624 outputs at once in loops the compiler vectorises, so that
// the shuffles of the question bank stay cheap on a phone.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

class Mt19937 {
public:
    using result_type = std::uint32_t;
    static constexpr result_type default_seed = 5489u;

    explicit Mt19937(result_type value = default_seed) { seed(value); }

    void seed(result_type value)
    {
        state_[0] = value;
        for (std::uint32_t i = 1; i < kN; ++i) {
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
        }
        next_ = kN;
    }

    result_type operator()()
    {
        if (next_ >= kN) refill();
        return out_[next_++];
    }

    // The next n outputs at once, exactly as n calls would give them.
    void take(result_type* out, std::size_t n)
    {
        while (n > 0) {
            if (next_ >= kN) refill();
            const std::size_t count = std::min<std::size_t>(n, kN - next_);
            std::memcpy(out, out_.data() + next_, count * sizeof(result_type));
            next_ += static_cast<std::uint32_t>(count);
            out += count;
            n -= count;
        }
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

private:
    static constexpr std::uint32_t kN = 624, kM = 397;
    static constexpr std::uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kMatrix = 0x9908b0dfu;

    static std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const std::uint32_t y = (a & kUpper) | (b & kLower);
        return c ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
    }

    void refill()
    {
        std::uint32_t i = 0;
        for (; i < kN - kM; ++i) state_[i] = mix(state_[i], state_[i + 1], state_[i + kM]);
        for (; i < kN - 1; ++i) state_[i] = mix(state_[i], state_[i + 1], state_[i + kM - kN]);
        state_[kN - 1] = mix(state_[kN - 1], state_[0], state_[kM - 1]);
        for (std::uint32_t k = 0; k < kN; ++k) {
            std::uint32_t y = state_[k];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680u;
            y ^= (y << 15) & 0xefc60000u;
            y ^= y >> 18;
            out_[k] = y;
        }
        next_ = 0;
    }

    std::array<std::uint32_t, kN> state_{};
    std::array<std::uint32_t, kN> out_{};
    std::uint32_t next_ = kN;
};
