// Reading and writing doubles as the standard's floating-point from_chars and
// to_chars do (the browser build's C++ library has neither): checked against
// this library's own, which has both.

#include <stdlib.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Numbers.h"
#include "tests/support/CommaLocale.h"

namespace {

using engine::NumberProblem;

// What the standard's from_chars says of the whole text.
struct Standard {
    // True only if the number takes up the whole text; a valid start with something after it does
    // not count.
    bool ok = false;
    bool outOfRange = false;
    double value = 0;
};
Standard standard(const std::string& text)
{
    Standard s;
    // On failure from_chars leaves the value untouched, so it stays 0.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), s.value);
    // For "1ex" from_chars reads 1 without error and stops at the "e", so the end pointer is what
    // rejects the text.
    s.ok = r.ec == std::errc() && r.ptr == text.data() + text.size();
    s.outOfRange = r.ec == std::errc::result_out_of_range;
    return s;
}

void expectSameAsStandard(const std::string& text)
{
    SCOPED_TRACE("\"" + text + "\"");
    const Standard s = standard(text);
    NumberProblem problem = NumberProblem::none;
    const auto mine = engine::parseDouble(text, &problem);
    // Has to be fatal, since the lines below rely on both sides agreeing on whether there is a
    // value.
    ASSERT_EQ(mine.has_value(), s.ok);
    if (mine) {
        // NaNs are compared by kind only, as their sign and payload bits may differ. Everything
        // else is compared bit by bit, which tells -0 from 0 where == would not.
        if (std::isnan(s.value)) EXPECT_TRUE(std::isnan(*mine));
        else EXPECT_EQ(std::memcmp(&*mine, &s.value, sizeof s.value), 0) << *mine << " vs " << s.value;
    } else {
        // A rejected text must also give the right reason: "1e400" is out of range, "1e" is not a
        // number as a whole.
        EXPECT_EQ(problem == NumberProblem::outOfRange, s.outOfRange);
    }
}

TEST(Numbers, ReadsTheGrammarAndRangeOfTheStandard)
{
    // The limits are tried from both sides: 1.7976931348623157e308 is the largest double, while
    // the same with 159 at the end rounds past it. "4e-320" is subnormal, and "0e-999" is plain
    // zero despite its exponent.
    for (const char* text :
         {"0", "-0", "1", "-1.5", ".5", "5.", "00012", "1e5", "1E-5", "1e+5", "-.5e-3", "1e", "1e+", "1ex", "1..",
          "", "-", ".", "e5", "+1", " 1", "1 ", "0x10", "inf", "-INF", "Infinity", "infinit", "nan", "NaN", "nan(abc_1)",
          "nan(", "nan()", "nan(a-b)", "1e400", "-1e400", "1e-400", "0e-999", "4e-320", "2.2250738585072014e-308",
          "1.7976931348623157e308", "1.7976931348623159e308", "123456789012345678901234567890", "0.1", "3.14159"}) {
        expectSameAsStandard(text);
    }
}

TEST(Numbers, ReadsAndWritesEveryKindOfDoubleAsTheStandardDoes)
{
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 100000; ++i) {
        double v = 0;
        switch (i % 4) {
        case 0: {  // any bit pattern: subnormals, huge and tiny values
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
            break;
        }
        // A whole number times a power of two from -30 to 29, so the value is exact in binary.
        case 1: v = std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 60) - 30); break;
        // Quotients mostly need many digits; the divisor runs from 1 to 1000 and is never 0.
        case 2: v = static_cast<double>(random() % 2000000) / static_cast<double>(1 + random() % 1000); break;
        default: v = -static_cast<double>(random() % 100000000); break;
        }
        if (std::isnan(v)) continue;
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // double. It adds no terminating zero, hence the string built up to r.ptr.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        const std::string text(buffer, r.ptr);
        ASSERT_EQ(engine::formatDouble(v), text) << v;
        expectSameAsStandard(text);
    }
}

TEST(Numbers, WritesTheSpecialValuesAsTheStandardDoes)
{
    // Several of these sit where the shorter notation changes: 100000 is written "1e+05", being
    // shorter than "100000". 5e-324 is the smallest subnormal.
    for (const double v : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, 1e21, 1e22, 100000.0, 0.0001, 5e-324, 1e16}) {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        EXPECT_EQ(engine::formatDouble(v), std::string(buffer, r.ptr));
    }
}

TEST(Numbers, ReadAndWriteTheSameUnderACommaDecimalLocale)
{
    const CommaLocale comma;
    // Without such a locale on the machine the test would prove nothing, so it is skipped with the
    // reason.
    if (!comma.why().empty()) GTEST_SKIP() << comma.why();
    // The locale is in force: the C library itself now writes a comma.
    char own[16];
    std::snprintf(own, sizeof own, "%.1f", 1.5);
    ASSERT_STREQ(own, "1,5");

    EXPECT_EQ(engine::parseDouble("0.5"), 0.5);
    EXPECT_EQ(engine::parseDouble("1.5"), 1.5);
    EXPECT_EQ(engine::parseDouble("-2.25e3"), -2250.0);
    NumberProblem problem = NumberProblem::none;
    // The comma must not become a decimal separator: reading stops after the 1, and the rest makes
    // the text invalid rather than out of range.
    EXPECT_FALSE(engine::parseDouble("1,5", &problem));
    EXPECT_EQ(problem, NumberProblem::notANumber);
    EXPECT_EQ(engine::formatDouble(1.5), "1.5");
    EXPECT_EQ(engine::formatDouble(-0.001), "-0.001");

    std::mt19937_64 random(21);
    for (int i = 0; i < 20000; ++i) {
        const double v = static_cast<double>(random() % 2000000) / static_cast<double>(1 + random() % 1000);
        char buffer[64];
        // to_chars ignores the locale, so it still serves as the reference here.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        const std::string text(buffer, r.ptr);
        ASSERT_EQ(engine::formatDouble(v), text) << v;
        ASSERT_EQ(engine::parseDouble(text), v) << text;
    }
}

}  // namespace
