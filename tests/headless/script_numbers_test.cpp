// The script's times and points read the same under every locale: a JVM or
// a shell with a comma-decimal LANG must not turn "1.5" into 1 or a refusal.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/headless/Script.h"
#include "tests/support/CommaLocale.h"

namespace {

struct Case {
    const char* text;
    std::optional<double> value;
};

constexpr Case kCases[] = {
    {"1.5", 1.5},   {"0", 0.0},           {"+2", 2.0},          {"-0.25", -0.25},       {"1e3", 1000.0},
    {".5", 0.5},    {"5.", 5.0},          {"1,5", std::nullopt}, {"+-1", std::nullopt}, {"+", std::nullopt},
    {"1e", std::nullopt}, {"1e999", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt},
};

void expectCases()
{
    for (const Case& c : kCases) {
        EXPECT_EQ(headless::parseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace

TEST(ScriptNumbers, ReadTheSameInTheCLocaleAndUnderACommaDecimalOne)
{
    expectCases();
    const CommaLocale comma;
    if (!comma.why().empty()) GTEST_SKIP() << comma.why();
    expectCases();
}
