// A Java part that lacks the methods (the classes without them, or no game
// classes at all): every call is the documented no-op, and nothing of the
// failed look-up is left behind.

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/frame/NativeAlert.h"
#include "tests/jni/JvmSupport.h"

using namespace jvmtest;

namespace {
// The JNI descriptor for five strings in and one string out. The argument list of the string call
// below has five entries to match, so the missing method is the reason for the empty result and
// not a wrong argument count.
constexpr const char* kAlertSig =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
}

// Has no set-up of its own, unlike WithJava: that fixture calls reset methods on the Java classes,
// which may not exist here.
class Missing : public JvmTest {};

TEST_F(Missing, EachCallIsANoOp)
{
    // Captured by reference and checked once after all rows, so a callback run by any of them
    // would show.
    int callbacks = 0;
    const auto callback = [&](int, ButtonType) { ++callbacks; };
    // Each row runs arrange once, call twice and then check. The flags are static or stored, so a
    // row that reads one sets it first and does not depend on the row before it.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> call;
        std::function<void()> check;
    } rows[] = {
        {"showAd leaves isAdShowing", [] { CommonClass::isAdShowing = false; }, [] { CommonClass::showAd(); },
         [] { EXPECT_FALSE(CommonClass::isAdShowing); }},
        {"hideAd leaves isAdShowing", [] { CommonClass::isAdShowing = true; }, [] { CommonClass::hideAd(); },
         [] { EXPECT_TRUE(CommonClass::isAdShowing); }},
        {"ShowRewardedVideo still clears the flag", [] { engine::settings().setBool("isVideoClosed", true); },
         [] { CommonClass::ShowRewardedVideo(); },
         [] {
             // The default passed here is true, so reading false proves that false was really
             // stored. A missing key would give true and fail.
             EXPECT_FALSE(engine::settings().getBool("isVideoClosed", true));
             EXPECT_FALSE(CommonClass::checkRewardedVideoClosed());
         }},
        {"FullAd", [] {}, [] { CommonClass::FullAd(); }, [] {}},
        {"openShareScreen", [] {}, [] { CommonClass::openShareScreen(); }, [] {}},
        {"Vibrate", [] {}, [] { CommonClass::Vibrate(3); }, [] {}},
        {"CancelVibrate", [] {}, [] { CommonClass::CancelVibrate(); }, [] {}},
        {"showWithCallback registers nothing", [] {},
         [&] { NativeAlert::showWithCallback("Quit?", "Really?", "NO", "YES", "", 0, callback); },
         [] { EXPECT_EQ(NativeAlert::pendingCount(), 0u); }},
        {"show", [] {}, [] { NativeAlert::show("Note", "Saved", "OK"); },
         [] { EXPECT_EQ(NativeAlert::pendingCount(), 0u); }},
        {"a void call reports not found", [] {},
         [] { EXPECT_FALSE(engine::java().callStaticVoid("com/quizzaro/game/AppActivity", "showAd", "()V", {})); },
         [] {}},
        {"a string call returns nothing", [] {},
         [] {
             const std::vector<engine::JavaArg> args{std::string("a"), std::string("b"), std::string("c"),
                                                     std::string(""), std::string("")};
             EXPECT_EQ(engine::java().callStaticString("com/quizzaro/game/NativeAlert", "showNativeAlert", kAlertSig,
                                                       args),
                       std::nullopt);
         },
         [] {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // Twice: a failed look-up must leave the JVM fit for the next one.
        for (int i = 0; i < 2; ++i) {
            row.call();
            // An ASSERT, because most JNI functions must not be called while an exception is
            // pending; going on to the next row would not be valid.
            ASSERT_FALSE(env()->ExceptionCheck());
        }
        row.check();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{});
    }
    EXPECT_EQ(callbacks, 0);
}

TEST_F(Missing, RepeatedFailedLookUpsLeaveNoLocalReferences)
{
    // Remembers how much the JVM has printed so far, so that the search at the end covers just
    // what the loop below causes.
    const std::size_t mark = jvmOutput().size();
    // A frame with capacity 0 makes leftover local references exceed the limit. With four failing
    // calls in each of 40 rounds, one reference left per call would add up to 160.
    ASSERT_EQ(env()->PushLocalFrame(0), JNI_OK);
    StderrCapture quiet;  // a "not found" line per call
    for (int round = 0; round < 40; ++round) {
        CommonClass::showAd();
        CommonClass::ShowRewardedVideo();
        CommonClass::Vibrate(round);
        NativeAlert::showWithCallback("T", "M", "NO", "YES", "", 0, [](int, ButtonType) {});
    }
    EXPECT_EQ(jvmOutput().find("JNI local refs", mark), std::string::npos);
    env()->PopLocalFrame(nullptr);
}
