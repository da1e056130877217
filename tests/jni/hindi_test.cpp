// A device set to Hindi: the JVM's default locale is hi-IN. The game reads
// the language through the bridge and hands its dialogs over in Hindi.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/jni/JniBridge.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/Language.h"
#include "game/frame/NativeAlert.h"
#include "game/frame/Texts.h"
#include "tests/jni/JvmSupport.h"

using namespace jvmtest;

namespace {

// How the harness writes a Java string: printable ASCII as it is, every
// other UTF-16 unit as \uXXXX.
std::string javaLiteral(const std::string& utf8)
{
    std::string out = "\"";
    for (char16_t unit : engine::jni::utf8ToUtf16(utf8)) {
        if (unit >= 0x20 && unit < 0x7f && unit != u'"' && unit != u'\\') {
            out += static_cast<char>(unit);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit));
            out += buffer;
        }
    }
    return out + "\"";
}

}  // namespace

class InHindi : public JvmTest {
protected:
    void SetUp() override
    {
        JvmTest::SetUp();
        callVoid(kAlert, "reset", "()V");
        setLanguageOverride(std::nullopt);
    }
    void TearDown() override
    {
        setCurrentLanguage(Language::English);
        JvmTest::TearDown();
    }
};

TEST_F(InHindi, TheDevicesLanguageIsReadFromTheJavaLocale)
{
    EXPECT_EQ(engine::java().deviceLanguages(), (std::vector<std::string>{"hi-IN"}));
    // Nothing stored: the game follows the device.
    chooseLanguageAtLaunch();
    EXPECT_EQ(currentLanguage(), Language::Hindi);
    // A stored choice wins over the device.
    engine::settings().setString("Language", "en");
    chooseLanguageAtLaunch();
    EXPECT_EQ(currentLanguage(), Language::English);
}

TEST_F(InHindi, TheExitDialogReachesJavaInHindiCharacterForCharacter)
{
    setCurrentLanguage(Language::Hindi);
    NativeAlert::showWithCallback(tr(Text::ExitTitle), tr(Text::ExitMessage), tr(Text::ExitNo), tr(Text::ExitYes), "",
                                  0, nullptr);
    const std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string expected = "com/quizzaro/game/NativeAlert.showNativeAlert(" + javaLiteral(tr(Text::ExitTitle)) +
                                 ", " + javaLiteral(tr(Text::ExitMessage)) + ", " + javaLiteral(tr(Text::ExitNo)) +
                                 ", " + javaLiteral(tr(Text::ExitYes)) + ", \"\")";
    EXPECT_EQ(calls[0], expected);
    // Spelled out for one word, so that a conversion that is wrong both ways cannot pass: हाँ.
    EXPECT_NE(calls[0].find(R"("\u0939\u093E\u0901")"), std::string::npos) << calls[0];
}
