/*
 * Converts between text and doubles with strtod and snprintf, independently of the process locale.
 * parseDouble() checks the grammar itself and leaves only the rounding to strtod; formatDouble()
 * finds the shortest digits that read back and builds both notations from them. Both hold a
 * CNumbers while the C library works, because a decimal comma would break the parsing and the
 * search for '.'.
 */
#include "engine/core/Numbers.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only a is lowered, so b must be given in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != b[i]) return false;
    }
    return true;
}

// Lets a caller record the reason and return the empty result in one statement; problem may be
// null.
std::optional<double> failed(NumberProblem* problem, NumberProblem why)
{
    if (problem != nullptr) *problem = why;
    return std::nullopt;
}

// The C library's number functions follow LC_NUMERIC, which the process can
// have set to anything (a JVM started in a German session leaves ','): this
// thread reads and writes in the C locale while one is in scope.
class CNumbers {
public:
    // If the C locale could not be created, nothing is switched and previous_ stays empty, so the
    // destructor has nothing to restore.
    CNumbers() : previous_(cLocale() != locale_t{} ? ::uselocale(cLocale()) : locale_t{}) {}
    ~CNumbers()
    {
        if (previous_ != locale_t{}) ::uselocale(previous_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }
    locale_t previous_;
};

}  // namespace

std::optional<double> parseDouble(std::string_view text, NumberProblem* problem)
{
    if (problem != nullptr) *problem = NumberProblem::none;
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) rest.remove_prefix(1);

    if (equalsIgnoringCase(rest, "inf") || equalsIgnoringCase(rest, "infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (rest.size() >= 3 && equalsIgnoringCase(rest.substr(0, 3), "nan")) {
        std::string_view tail = rest.substr(3);
        bool ok = tail.empty();
        if (tail.size() >= 2 && tail.front() == '(' && tail.back() == ')') {
            ok = true;
            for (const char c : tail.substr(1, tail.size() - 2)) {
                ok = ok && (isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_');
            }
        }
        if (!ok) return failed(problem, NumberProblem::notANumber);
        return negative ? -std::nan("") : std::nan("");
    }

    std::size_t i = 0;
    std::size_t digits = 0;
    // Looks at the digits before the exponent only, to tell a true zero such as "0e5" from an
    // underflow such as "1e-400".
    bool nonZero = false;
    // Digits are counted across both sides of the point, so "5." and ".5" pass while "." fails.
    const auto takeDigits = [&] {
        while (i < rest.size() && isDigit(rest[i])) {
            nonZero = nonZero || rest[i] != '0';
            ++i;
            ++digits;
        }
    };
    takeDigits();
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        takeDigits();
    }
    if (digits == 0) return failed(problem, NumberProblem::notANumber);
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < rest.size() && isDigit(rest[j])) ++j;
        // Without exponent digits i stays on the 'e', and the length check below rejects "1e" and
        // "1e+".
        if (j > start) i = j;
    }
    if (i != rest.size()) return failed(problem, NumberProblem::notANumber);

    // The grammar is strtod's decimal form less its extras (spaces, '+', hex),
    // and strtod rounds correctly; it must read every character.
    const std::string copy(text);
    char* end = nullptr;
    double v = 0;
    {
        const CNumbers c;
        v = std::strtod(copy.c_str(), &end);
    }
    if (end != copy.c_str() + copy.size()) return failed(problem, NumberProblem::notANumber);
    // Written infinities have already returned, so an infinity here means overflow, as with
    // "1e999".
    if (std::isinf(v) || (v == 0 && nonZero)) return failed(problem, NumberProblem::outOfRange);
    return v;
}

std::string formatDouble(double v)
{
    // NaN never equals itself, so the search for digits below could not end with a match.
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";

    const CNumbers c;
    // The fewest significant digits that read back as v.
    char sci[40];
    int precision = 1;
    // Seventeen significant digits are enough for any double, so the loop finds a match by then.
    for (; precision <= 17; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision - 1, v);
        if (std::strtod(sci, nullptr) == v) break;
    }
    const std::string s(sci);
    const std::size_t e = s.find('e');
    const bool negative = s.front() == '-';
    std::string digits;
    // Drops the sign and the point: 1234.5 prints as "1.2345e+03" and leaves digits "12345" with
    // exponent 3.
    for (std::size_t k = negative ? 1 : 0; k < e; ++k) {
        if (s[k] != '.') digits += s[k];
    }
    const int exponent = std::atoi(s.c_str() + e + 1);

    std::string scientific = negative ? "-" : "";
    scientific += digits.substr(0, 1);
    if (digits.size() > 1) scientific += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += exp;

    std::string fixed;
    const int count = static_cast<int>(digits.size());
    if (exponent >= count - 1) {
        // A whole number: its exact value, as fixed notation writes it.
        char whole[400];
        // Padding the short digits with zeros would show a different number: 2^60 is
        // 1152921504606846976, though 1.152921504606847e+18 reads back as it. The largest double
        // has 309 digits, which fit.
        std::snprintf(whole, sizeof whole, "%.0f", v);
        fixed = whole;
    } else {
        fixed = negative ? "-" : "";
        if (exponent < 0) {
            // For 0.00123 the digits are "123" and the exponent is -3, so two zeros follow the
            // point.
            fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            const auto point = static_cast<std::size_t>(exponent + 1);
            fixed += digits.substr(0, point) + "." + digits.substr(point);
        }
    }
    // 100000 becomes "1e+05", five characters against six; 10000 ties at five and stays fixed.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace engine
