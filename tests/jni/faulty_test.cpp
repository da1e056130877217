// A misbehaving Java part: methods that throw (one whose exception cannot
// even describe itself), methods of other shapes than the library's, a class
// that fails to initialise, showNativeAlert returning null or throwing, and a
// result reported with a null id.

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
using Calls = std::vector<std::string>;

// Adds nothing to JvmTest, but its name matters: main selects these tests with the filter
// "Faulty.*".
class Faulty : public JvmTest {};

// Every row goes through the same sequence: set the state, make the call under capture, then look
// at the pending exception, the state, the recorded call and the log.
TEST_F(Faulty, AThrowingMethodWasCalledAndItsExceptionIsLoggedOnceAndCleared)
{
    const struct {
        const char* name;
        // Sets the opposite of what check expects where there is a state to check. showAd, for
        // instance, starts from false and must end at true, which shows that the state changes
        // even though Java threw.
        std::function<void()> arrange;
        std::function<void()> call;
        std::function<void()> check;
        std::string recorded;
        std::vector<std::string> logged;  // parts of the one line logged
    } rows[] = {
        {"showAd", [] { CommonClass::isAdShowing = false; }, [] { CommonClass::showAd(); },
         [] { EXPECT_TRUE(CommonClass::isAdShowing); }, "com/quizzaro/game/AppActivity.showAd()",
         {"AppActivity.showAd", "java.lang.RuntimeException: no banner today"}},
        {"hideAd, whose exception's description throws", [] { CommonClass::isAdShowing = true; },
         [] { CommonClass::hideAd(); }, [] { EXPECT_FALSE(CommonClass::isAdShowing); },
         "com/quizzaro/game/AppActivity.hideAd()", {"AppActivity.hideAd", "AppActivity$Nasty"}},
        {"FullAd, with a message of two lines", [] {}, [] { CommonClass::FullAd(); }, [] {},
         "com/quizzaro/game/AppActivity.displayInterstitial()",
         {"AppActivity.displayInterstitial", "line one line two"}},
        {"ShowRewardedVideo", [] { engine::settings().setBool("isVideoClosed", true); },
         [] { CommonClass::ShowRewardedVideo(); },
         [] { EXPECT_FALSE(engine::settings().getBool("isVideoClosed", true)); },
         "com/quizzaro/game/AppActivity.ShowRewardedVideo()", {"AppActivity.ShowRewardedVideo", "no video"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // Capture begins after arrange and ends before the checks, so the lines counted come from
        // the call alone.
        StderrCapture err;
        row.call();
        const auto lines = err.finish("JNI: ");
        // Must stop the test here: takeCalls below uses JNI, which is not allowed with an
        // exception pending.
        ASSERT_FALSE(env()->ExceptionCheck());
        row.check();
        EXPECT_EQ(takeCalls(), Calls{row.recorded});
        // Asserted because lines[0] is read next. One line is expected even for the message of two
        // lines, whose break must come out as a space.
        ASSERT_EQ(lines.size(), 1u);
        for (const std::string& part : row.logged) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
    }
}

TEST_F(Faulty, MethodsOfOtherShapesAreNotFound)
{
    // openShare is an instance method; vibrate takes a long; cancelVibrate returns an int.
    CommonClass::openShareScreen();
    // Checked after each call, so a look-up error left pending is blamed on the call that caused
    // it.
    EXPECT_FALSE(env()->ExceptionCheck());
    CommonClass::Vibrate(1);
    EXPECT_FALSE(env()->ExceptionCheck());
    CommonClass::CancelVibrate();
    EXPECT_FALSE(env()->ExceptionCheck());
    // None of the three reached Java, so no method of another shape was called in place of the
    // expected one.
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(Faulty, AClassThatFailsToInitialiseIsNotFound)
{
    // The first look-up fails in the initialiser, the next ones on the class
    // left unusable: both must end with nothing pending.
    for (int i = 0; i < 3; ++i) {
        // The JVM reports the two cases differently, with ExceptionInInitializerError first and
        // NoClassDefFoundError afterwards. The result must be false for both.
        EXPECT_FALSE(engine::java().callStaticVoid("com/quizzaro/test/Broken", "run", "()V", {}));
        ASSERT_FALSE(env()->ExceptionCheck());
    }
    // A sound class still works afterwards, so the failure stays with the broken one.
    CommonClass::showAd();
    EXPECT_EQ(takeCalls(), Calls{"com/quizzaro/game/AppActivity.showAd()"});
}

TEST_F(Faulty, AnAlertWithoutAnIdMakesNoEntry)
{
    int callbacks = 0;
    // The title tells the Java part how to misbehave: return null, or throw.
    for (const char* title : {"null", "throw"}) {
        SCOPED_TRACE(title);
        NativeAlert::showWithCallback(title, "M", "NO", "YES", "", 5, [&](int, ButtonType) { ++callbacks; });
        ASSERT_FALSE(env()->ExceptionCheck());
        EXPECT_EQ(NativeAlert::pendingCount(), 0u);
        // Java was called in both cases, so the missing entry is due to the missing id. For "null"
        // the expected line ends in showNativeAlert("null", "M", "NO", "YES", ""); the 5 is not
        // among the arguments Java sees.
        EXPECT_EQ(takeCalls(), Calls{"com/quizzaro/game/NativeAlert.showNativeAlert(\"" + std::string(title) +
                                     R"(", "M", "NO", "YES", ""))"});
    }
    // The counterpart: a title that gets an id does make an entry, so the zeros above are not just
    // a registry that never fills. No result is reported, so no callback runs.
    NativeAlert::showWithCallback("fine", "M", "NO", "YES", "", 5, [&](int, ButtonType) { ++callbacks; });
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(Faulty, AResultWithANullIdIsIgnored)
{
    int callbacks = 0;
    // Java's ids here are "alert-N"; an entry under "" catches a null taken for "".
    NativeAlert::showWithCallback("fine", "M", "NO", "YES", "", 5, [&](int, ButtonType) { ++callbacks; });
    ASSERT_EQ(NativeAlert::pendingCount(), 1u);
    closeAlert(nullptr, -1);
    EXPECT_EQ(callbacks, 0);
    // SetUp put this flag to false, so true would mean the result had been handled.
    EXPECT_FALSE(isPopupTap);
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
}

TEST_F(Faulty, RepeatedThrowsLeaveNoLocalReferences)
{
    // Limits the search below to output from this test.
    const std::size_t mark = jvmOutput().size();
    // A frame that asks for no room makes leaks show: one reference left behind by each call would
    // pile up to 200, and the JVM's JNI checks warn when references exceed the reserved room.
    ASSERT_EQ(env()->PushLocalFrame(0), JNI_OK);
    StderrCapture quiet;
    for (int round = 0; round < 40; ++round) {
        CommonClass::showAd();
        CommonClass::hideAd();
        CommonClass::FullAd();
        NativeAlert::showWithCallback("throw", "M", "NO", "YES", "", 0, [](int, ButtonType) {});
        NativeAlert::showWithCallback("null", "M", "NO", "YES", "", 0, [](int, ButtonType) {});
    }
    // Drops the log lines these throws are expected to cause.
    quiet.finish("");
    EXPECT_EQ(jvmOutput().find("JNI local refs", mark), std::string::npos);
    env()->PopLocalFrame(nullptr);
    // Five calls a round for 40 rounds: all 200 reached Java, so the silence about references was
    // not due to calls being skipped.
    EXPECT_EQ(takeCalls().size(), 40u * 5u);
}
