#pragma once
// Reading and writing floating-point numbers as the standard's from_chars and
// to_chars do, for C++ libraries that lack their floating-point forms: the
// same grammar and the same results on every target.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class NumberProblem { none, notANumber, outOfRange };

// The whole of `text` as a double: [-]digits[.digits][e[+-]digits] (at least
// one digit), or inf, infinity, nan, nan(chars) in any case, correctly
// rounded. Nothing when it is not such a number (then *problem says
// notANumber), or when a finite number overflows or a non-zero one underflows
// to zero (outOfRange).
std::optional<double> parseDouble(std::string_view text, NumberProblem* problem = nullptr);

// The shortest text that reads back as `v`, fixed or scientific, whichever is
// shorter (fixed on a tie), e.g. "0.1", "1e+05", "-0", "inf".
std::string formatDouble(double v);

}  // namespace engine
