#pragma once
// The operating system's services the game reads: its random source and the
// local date. Both can be fed by a host (the headless driver's --arc4random
// and --date).

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// An unsigned 32-bit number from the system's random source.
std::uint32_t arc4random();
// Null restores the real source.
void setRandomSource(std::function<std::uint32_t()> source);

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};
LocalDate localDate();
void setLocalDate(std::optional<LocalDate> date);

}  // namespace engine
