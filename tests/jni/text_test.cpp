// UTF-8 <-> UTF-16 as the bridge converts text for Java, without a JVM.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/jni/JniBridge.h"

using engine::jni::utf16ToUtf8;
using engine::jni::utf8ToUtf16;

namespace {

// Writes each UTF-16 unit as four hex digits and a space, for failure messages: a rupee sign
// followed by z gives "20B9 007A ". Different bad texts can look alike when printed, their units
// do not.
std::string hex(std::u16string_view s)
{
    std::string out;
    // Four digits, the space and the closing NUL need 6 bytes; a char16_t never takes more than
    // four digits.
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

struct FromUtf8 {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    bool wellFormed;  // converting back gives the input again
};

}  // namespace

// A bad part is the longest piece that could still have begun a valid character. E2 82 before z is
// such a start, so both bytes give one U+FFFD. In E0 80 AF the 80 may not follow E0, so E0 stands
// alone and the two other bytes are strays: three U+FFFD.
TEST(Text, Utf8BecomesUtf16WithEachBadPartReplacedOnce)
{
    // Texts with a NUL are built with an explicit length, since a plain literal would end at the
    // NUL. The six-byte row holds D83D and DE00, the two halves of U+1F600, encoded one by one; it
    // must give six replacements and not the emoji.
    const FromUtf8 cases[] = {
        {"empty", "", u"", true},
        {"ascii", "Lifeline 50:50", u"Lifeline 50:50", true},
        {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"two bytes", "\xC3\xA9", u"\u00E9", true},
        {"rupee sign", "\xE2\x82\xB9 7,00,00,000", u"\u20B9 7,00,00,000", true},
        {"curly quotes", "\xE2\x80\x9CQuiz\xE2\x80\x9D", u"\u201CQuiz\u201D", true},
        {"last of the BMP", "\xEF\xBF\xBF", u"\uFFFF", true},
        {"emoji", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"first supplementary", "\xF0\x90\x80\x80", u"\U00010000", true},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"stray continuation", "a\x80z", u"a\uFFFDz", false},
        {"bytes never used", "\xFF\xFE\xF5", u"\uFFFD\uFFFD\uFFFD", false},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"modified NUL", "\xC0\x80", u"\uFFFD\uFFFD", false},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate pair as six bytes", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"cut at the end", "a\xE2\x82", u"a\uFFFD", false},
        {"cut by a letter", "\xE2\x82z", u"\uFFFDz", false},
        {"four bytes cut by a letter", "\xF0\x9F\x98!", u"\uFFFD!", false},
        {"cut by a new start", "\xE2\x82\xE2\x82\xB9", u"\uFFFD\u20B9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string got = utf8ToUtf16(c.utf8);
        EXPECT_EQ(got, c.utf16) << hex(got);
        // Malformed input cannot come back: a replaced byte returns as EF BF BD, the encoding of
        // U+FFFD.
        if (c.wellFormed) {
            EXPECT_EQ(utf16ToUtf8(got), c.utf8);
        }
    }
}

// A high surrogate that lacks its low one must not swallow the unit after it. For D83D D83D DE00
// the first unit becomes EF BF BD, and the other two still pair up as U+1F600, F0 9F 98 80.
TEST(Text, Utf16BecomesUtf8WithLoneSurrogatesReplaced)
{
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"pair", u"\U0001D11E", "\xF0\x9D\x84\x9E"},
        {"NUL", std::u16string(u"\0", 1), std::string("\0", 1)},
        {"replacement itself", u"\uFFFD", "\xEF\xBF\xBD"},
        {"lone high at the end", std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
        {"lone high before a letter", std::u16string{char16_t(0xD83D), u'b'}, "\xEF\xBF\xBD" "b"},
        {"lone low", std::u16string{char16_t(0xDE00)}, "\xEF\xBF\xBD"},
        {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two highs then a low", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
}
