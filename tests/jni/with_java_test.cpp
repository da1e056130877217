// The game's calls into a Java part that has every method, and the Java
// part's calls back into the library, over the real JNI bridge.

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/jni/JniBridge.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/frame/NativeAlert.h"
#include "tests/jni/JvmSupport.h"

using namespace jvmtest;
using Calls = std::vector<std::string>;

namespace {

// Reads the entry itself and not through getBool, whose default would hide the difference between
// a key that is missing and one that holds false. A value of another type also counts as nothing.
std::optional<bool> storedVideoClosed()
{
    const auto& entries = engine::settings().entries();
    const auto it = entries.find("isVideoClosed");
    if (it == entries.end()) return std::nullopt;
    const bool* b = std::get_if<bool>(&it->second);
    return b ? std::optional<bool>(*b) : std::nullopt;
}

// The callbacks a test hands to NativeAlert, and what they were called with.
struct Results {
    // One callback run. The popup flag is sampled while the callback runs, which lets a test see
    // that the flag was updated before the callback and not after it.
    struct Result {
        int tag;
        ButtonType button;
        bool popupTapDuringCallback;
    };
    std::vector<Result> seen;
    // The returned function holds a pointer to this object, so a Results must still exist, at the
    // same address, when its dialog is closed.
    NativeAlert::Callback callback()
    {
        return [this](int tag, ButtonType button) { seen.push_back({tag, button, isPopupTap}); };
    }
};

}  // namespace

// Resets the two Java classes before each test. The reset also restarts the dialog ids, which is
// why the tests can expect their first dialog to be "alert-1".
class WithJava : public JvmTest {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called here; it comes before
        // the first call into Java.
        JvmTest::SetUp();
        callVoid(kActivity, "reset", "()V");
        callVoid(kAlert, "reset", "()V");
    }
};

// Compares states recorded before and after the load: no application, bridge or native methods
// first, all three afterwards. The VM that the library remembers must be the one the tests use.
TEST_F(WithJava, LoadingTheLibraryInstallsTheBridgeAndRunsTheLoadHook)
{
    const LoadState& s = loadState();
    EXPECT_FALSE(s.appBefore);
    EXPECT_FALSE(s.jniBridgeBefore);
    EXPECT_FALSE(s.nativeMethodsBefore);
    EXPECT_TRUE(s.appAfter);
    EXPECT_TRUE(s.jniBridgeAfter);
    EXPECT_TRUE(s.nativeMethodsAfter);
    EXPECT_EQ(engine::jni::loadedVM(), vm());
}

TEST_F(WithJava, ASecondLoadKeepsTheApplicationAndTheBridge)
{
    engine::Application* app = engine::Application::instance();
    engine::JavaBridge* bridge = &engine::java();
    // Runs the load hook by hand a second time. The addresses are compared, because a replaced
    // application or bridge would leave earlier pointers to it dangling.
    EXPECT_EQ(JNI_OnLoad(vm(), nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(engine::Application::instance(), app);
    EXPECT_EQ(&engine::java(), bridge);
}

// The recorded text holds class, method and arguments, so a row fails on a wrong target as well as
// on a wrong value. Some names differ between the sides: FullAd ends up in displayInterstitial and
// openShareScreen in openShare.
TEST_F(WithJava, EachCallReachesItsJavaMethodWithItsArguments)
{
    Results results;
    // The Vibrate rows cover zero, a negative number and both ends of int, since the value must
    // reach Java unchanged. For dialogs the tag and the callback stay on the C++ side; show passes
    // its one button text third and fills the last two places with empty strings.
    const struct {
        const char* name;
        std::function<void()> call;
        Calls expected;
    } rows[] = {
        {"showAd", [] { CommonClass::showAd(); }, {"com/quizzaro/game/AppActivity.showAd()"}},
        {"hideAd", [] { CommonClass::hideAd(); }, {"com/quizzaro/game/AppActivity.hideAd()"}},
        {"FullAd", [] { CommonClass::FullAd(); }, {"com/quizzaro/game/AppActivity.displayInterstitial()"}},
        {"ShowRewardedVideo", [] { CommonClass::ShowRewardedVideo(); },
         {"com/quizzaro/game/AppActivity.ShowRewardedVideo()"}},
        {"openShareScreen", [] { CommonClass::openShareScreen(); }, {"com/quizzaro/game/AppActivity.openShare()"}},
        {"Vibrate 250", [] { CommonClass::Vibrate(250); }, {"com/quizzaro/engine/EngineUtils.vibrate(int 250)"}},
        {"Vibrate 0", [] { CommonClass::Vibrate(0); }, {"com/quizzaro/engine/EngineUtils.vibrate(int 0)"}},
        {"Vibrate -1", [] { CommonClass::Vibrate(-1); }, {"com/quizzaro/engine/EngineUtils.vibrate(int -1)"}},
        {"Vibrate max", [] { CommonClass::Vibrate(INT_MAX); },
         {"com/quizzaro/engine/EngineUtils.vibrate(int 2147483647)"}},
        {"Vibrate min", [] { CommonClass::Vibrate(INT_MIN); },
         {"com/quizzaro/engine/EngineUtils.vibrate(int -2147483648)"}},
        {"CancelVibrate", [] { CommonClass::CancelVibrate(); }, {"com/quizzaro/engine/EngineUtils.cancelVibrate()"}},
        {"showWithCallback",
         [&] { NativeAlert::showWithCallback("Quit?", "Really quit the game?", "NO", "YES", "", 0, results.callback()); },
         {R"(com/quizzaro/game/NativeAlert.showNativeAlert("Quit?", "Really quit the game?", "NO", "YES", ""))"}},
        {"show", [] { NativeAlert::show("Note", "Saved", "OK"); },
         {R"(com/quizzaro/game/NativeAlert.showNativeAlert("Note", "Saved", "OK", "", ""))"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.call();
        EXPECT_FALSE(env()->ExceptionCheck());
        // Taking the calls also empties the record, so each row is compared with its own calls
        // alone.
        EXPECT_EQ(takeCalls(), row.expected);
    }
    // Showing a dialog must not run its callback; no result has been reported from Java here.
    EXPECT_TRUE(results.seen.empty());
}

// Together with the Missing rows, where a failed call leaves the flag as it was, this shows that
// the flag changes only when the Java method was really called.
TEST_F(WithJava, AdShowingFollowsTheCallsThatWereMade)
{
    CommonClass::isAdShowing = false;
    CommonClass::showAd();
    EXPECT_TRUE(CommonClass::isAdShowing);
    CommonClass::hideAd();
    EXPECT_FALSE(CommonClass::isAdShowing);
    CommonClass::showAd();
    EXPECT_TRUE(CommonClass::isAdShowing);
}

TEST_F(WithJava, RewardedVideoFlagIsClearedBeforeTheVideoIsAskedFor)
{
    engine::settings().setBool("isVideoClosed", true);
    CommonClass::ShowRewardedVideo();
    // Compares with a stored false: a key that had merely been removed would give nothing and
    // fail.
    EXPECT_EQ(storedVideoClosed(), false);

    // The Java part reports the video closed before ShowRewardedVideo
    // returns: that report must be the last word.
    setStaticBool(kActivity, "closeVideoAtOnce", true);
    // The flag goes from true to false before the call, and Java's report sets it to true during
    // the call. If it were cleared after the call, the report would be overwritten and the next
    // check would read false.
    CommonClass::ShowRewardedVideo();
    EXPECT_EQ(storedVideoClosed(), true);
    EXPECT_TRUE(CommonClass::checkRewardedVideoClosed());
    EXPECT_EQ(takeCalls(), Calls(2, "com/quizzaro/game/AppActivity.ShowRewardedVideo()"));
}

// A report of "not closed" writes nothing at all: a missing key stays missing and a stored true
// stays true. So a late false cannot undo an earlier true.
TEST_F(WithJava, VideoClosedReportFromJavaStoresOnlyTrue)
{
    const struct {
        std::optional<bool> before;
        bool closed;
        std::optional<bool> after;
    } rows[] = {
        {std::nullopt, true, true}, {false, true, true},   {true, true, true},
        {std::nullopt, false, std::nullopt}, {false, false, false}, {true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "before " << (row.before ? (*row.before ? "true" : "false") : "missing")
                                        << ", closed " << row.closed);
        // Drops the store of the previous row. The next settings() call gives one without the key,
        // as the rows with no earlier value need.
        engine::setSettings(nullptr);
        if (row.before) engine::settings().setBool("isVideoClosed", *row.before);
        reportVideoClosed(row.closed);
        EXPECT_EQ(storedVideoClosed(), row.after);
    }
}

// Result -1 confirms and sets isPopupTap, -2 declines and clears it, and the other numbers reach
// the callback as Other and leave the flag alone.
TEST_F(WithJava, DialogResultFromJavaRunsItsCallbackOnce)
{
    const struct {
        int which;
        ButtonType button;
        std::optional<bool> popupTap;  // nothing: unchanged
    } rows[] = {
        {-1, ButtonType::Confirm, true}, {-2, ButtonType::Decline, false}, {-3, ButtonType::Other, std::nullopt},
        {0, ButtonType::Other, std::nullopt}, {1, ButtonType::Other, std::nullopt},
        {INT_MIN, ButtonType::Other, std::nullopt},
    };
    for (const auto& row : rows) {
        // Both starting values are needed: with true alone, "set to true" could not be told from
        // "left unchanged".
        for (const bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << "which " << row.which << ", isPopupTap before " << before);
            // Restarts the ids, so the dialog of this round is "alert-1" again.
            callVoid(kAlert, "reset", "()V");
            Results results;
            isPopupTap = before;
            NativeAlert::showWithCallback("Quit?", "Really?", "NO", "YES", "", 42, results.callback());
            EXPECT_EQ(NativeAlert::pendingCount(), 1u);

            closeAlert(u"alert-1", row.which);
            // For -3 there is no popupTap, so the flag is expected to keep its old value: true
            // stays true, false stays false. For -1 the result is true whatever it was before.
            const bool expected = row.popupTap.value_or(before);
            ASSERT_EQ(results.seen.size(), 1u);
            EXPECT_EQ(results.seen[0].tag, 42);
            EXPECT_EQ(results.seen[0].button, row.button);
            // The flag must already have its new value inside the callback, because game code run
            // from there may read it.
            EXPECT_EQ(results.seen[0].popupTapDuringCallback, expected);
            EXPECT_EQ(isPopupTap, expected);
            EXPECT_EQ(NativeAlert::pendingCount(), 0u);

            // A second result for the same dialog finds nothing.
            isPopupTap = !expected;
            closeAlert(u"alert-1", row.which == -1 ? -2 : -1);
            EXPECT_EQ(results.seen.size(), 1u);
            EXPECT_EQ(isPopupTap, !expected);
            takeCalls();
        }
    }
}

// Java still hands out an id for a dialog made by show, but the registry does not know it. A
// result for it therefore neither sets the flag nor clears it.
TEST_F(WithJava, ShowMakesNoEntryAndItsResultChangesNothing)
{
    NativeAlert::show("Note", "Saved", "OK");
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
    closeAlert(u"alert-1", -1);
    EXPECT_FALSE(isPopupTap);
    closeAlert(u"alert-1", -2);
    // Starts from true, because a -2 that wrongly cleared the flag could not be seen while it was
    // false.
    isPopupTap = true;
    closeAlert(u"alert-1", -2);
    EXPECT_TRUE(isPopupTap);
}

TEST_F(WithJava, ResultForAnUnknownIdChangesNothing)
{
    Results results;
    NativeAlert::showWithCallback("T", "M", "NO", "YES", "", 3, results.callback());
    // Ids must match exactly: another number, an empty text, other letter case and a trailing
    // space all fail to find the entry.
    for (const char16_t* id : {u"alert-2", u"", u"ALERT-1", u"alert-1 "}) {
        closeAlert(id, -1);
    }
    // A null id is one more unknown id and must be ignored in the same way.
    closeAlert(nullptr, -1);
    EXPECT_FALSE(isPopupTap);
    EXPECT_TRUE(results.seen.empty());
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
    // The real id still works, so the failed attempts did not use up the entry.
    closeAlert(u"alert-1", -2);
    EXPECT_EQ(results.seen.size(), 1u);
}

TEST_F(WithJava, ACallbackMayShowTheNextDialog)
{
    Results second;
    Results first;
    // The callback adds an entry while the result of the first dialog is still being handled.
    // Dispatch has to cope with the registry changing under it and must not drop the new entry
    // when it is done.
    NativeAlert::showWithCallback("One", "M", "NO", "YES", "", 1, [&](int tag, ButtonType button) {
        first.seen.push_back({tag, button, isPopupTap});
        NativeAlert::showWithCallback("Two", "M", "NO", "YES", "", 2, second.callback());
    });
    closeAlert(u"alert-1", -1);
    ASSERT_EQ(first.seen.size(), 1u);
    // The one entry left is the second dialog; the first was removed when its result came in.
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
    closeAlert(u"alert-2", -2);
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0].tag, 2);
    EXPECT_EQ(second.seen[0].button, ButtonType::Decline);
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
    EXPECT_EQ(takeCalls().size(), 2u);
}

TEST_F(WithJava, TheSameIdTwiceKeepsTheLaterCallback)
{
    // Makes Java return the same id for both dialogs below. The second registration replaces the
    // first, so the earlier callback never runs.
    setStaticString(kAlert, "fixedId", u"same");
    Results first;
    Results second;
    NativeAlert::showWithCallback("A", "M", "NO", "YES", "", 1, first.callback());
    NativeAlert::showWithCallback("B", "M", "NO", "YES", "", 2, second.callback());
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
    closeAlert(u"same", -1);
    EXPECT_TRUE(first.seen.empty());
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0].tag, 2);
}

TEST_F(WithJava, DialogTextReachesJavaAsUtf16)
{
    NativeAlert::show("\xE2\x80\x9CQuiz\xE2\x80\x9D \xF0\x9F\x98\x80", "\xF0\x9D\x84\x9E \xE2\x82\xB9 1,000",
                      std::string("nul\0inside", 10));
    // The bytes FF, C0 and AF each become one U+FFFD, while the cut-off E2 82 becomes a single
    // one. "\xFF" is kept apart from "bad" because b, a and d are hex digits.
    NativeAlert::showWithCallback("caf\xC3\xA9", "\xF4\x8F\xBF\xBF", "\xFF" "bad\xC0\xAF", "\xE2\x82", "", 0,
                                  Results().callback());
    EXPECT_EQ(takeCalls(),
              (Calls{R"(com/quizzaro/game/NativeAlert.showNativeAlert("\u201CQuiz\u201D \uD83D\uDE00", )"
                     R"("\uD834\uDD1E \u20B9 1,000", "nul\u0000inside", "", ""))",
                     R"(com/quizzaro/game/NativeAlert.showNativeAlert("caf\u00E9", "\uDBFF\uDFFF", )"
                     R"("\uFFFDbad\uFFFD\uFFFD", "\uFFFD", ""))"}));
}

// JNI's own string functions use modified UTF-8, where the emoji takes six bytes, ED A0 BD ED B8
// 80. An id stored that way would not equal the four-byte form F0 9F 98 80 that the game passes
// in.
TEST_F(WithJava, AlertIdsComeBackAsUtf8)
{
    // The id Java hands out: curly quotes and an emoji.
    setStaticString(kAlert, "idPrefix", u"\u201C\U0001F600\u201D-");
    Results results;
    NativeAlert::showWithCallback("A", "M", "NO", "YES", "", 1, results.callback());
    NativeAlert::showWithCallback("B", "M", "NO", "YES", "", 2, results.callback());
    // The registry holds proper UTF-8: the game's own dispatch finds it...
    NativeAlert::alertDidDismiss("\xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D-1", -1);
    ASSERT_EQ(results.seen.size(), 1u);
    EXPECT_EQ(results.seen[0].tag, 1);
    // ...and so does the result that Java reports.
    closeAlert(u"\u201C\U0001F600\u201D-2", -2);
    ASSERT_EQ(results.seen.size(), 2u);
    EXPECT_EQ(results.seen[1].tag, 2);
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
}

// The number selects one of the texts in the Java class. Rows 2 and 5 keep an empty string apart
// from null, which arrives as nothing; the lone halves in row 1 arrive as U+FFFD.
TEST_F(WithJava, StringsMadeInJavaArriveAsUtf8)
{
    const struct {
        int which;
        std::optional<std::string> text;
    } rows[] = {
        {0, "\xE2\x80\x9CQuiz\xE2\x80\x9D \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xE2\x82\xB9"},
        {1, "lone \xEF\xBF\xBD high, lone \xEF\xBF\xBD low, reversed \xEF\xBF\xBD\xEF\xBF\xBD"},
        {2, ""},
        {3, std::string("nul\0inside", 10)},
        {4, "\xF4\x8F\xBF\xBF\xF0\x90\x80\x80"},
        {5, std::nullopt},  // null
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.which);
        const std::vector<engine::JavaArg> args{row.which};
        EXPECT_EQ(engine::java().callStaticString(kUtils, "text", "(I)Ljava/lang/String;", args), row.text);
    }
}

TEST_F(WithJava, TextMakesTheRoundTripUnchanged)
{
    // Only well-formed texts, since a malformed one comes back with replacements. The lengths
    // count bytes: "a", NUL, four bytes and NUL make 7. The long text ends in an emoji, so it has
    // 5004 bytes but 5002 UTF-16 units.
    const std::string texts[] = {
        "", "plain", "\xE2\x80\x9C" "50:50\xE2\x80\x9D", "\xF0\x9F\x98\x80\xF0\x9F\x8F\x86",
        std::string("\0", 1), std::string("a\0\xF0\x9D\x84\x9E\0", 7), "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
        std::string(5000, 'x') + "\xF0\x9F\x98\x80",
    };
    for (const std::string& text : texts) {
        // Keeps the trace short for the text of 5000 letters.
        SCOPED_TRACE(text.substr(0, 40));
        const std::vector<engine::JavaArg> args{text};
        EXPECT_EQ(engine::java().callStaticString(kUtils, "echo", "(Ljava/lang/String;)Ljava/lang/String;", args),
                  text);
    }
}

TEST_F(WithJava, ArgumentsOfEveryKindArePassed)
{
    const std::vector<engine::JavaArg> yes{true, -7, std::string("x")};
    const std::vector<engine::JavaArg> no{false, INT_MAX, std::string()};
    EXPECT_TRUE(engine::java().callStaticVoid(kUtils, "probe", "(ZILjava/lang/String;)V", yes));
    EXPECT_TRUE(engine::java().callStaticVoid(kUtils, "probe", "(ZILjava/lang/String;)V", no));
    EXPECT_EQ(takeCalls(), (Calls{R"(com/quizzaro/engine/EngineUtils.probe(boolean true, int -7, "x"))",
                                  R"(com/quizzaro/engine/EngineUtils.probe(boolean false, int 2147483647, ""))"}));
}

// The bridge has to compare arguments with the signature itself. JNI does not check them, so
// calling a method that takes an int without passing one would be undefined behaviour.
TEST_F(WithJava, LookUpsThatDoNotMatchCallNothing)
{
    const std::vector<engine::JavaArg> none;
    const std::vector<engine::JavaArg> one{1};
    const std::vector<engine::JavaArg> text{std::string("t")};
    const struct {
        const char* name;
        const char* cls;
        const char* method;
        const char* sig;
        // Refers to the vectors declared above and copies nothing, so they have to outlive the
        // table.
        const std::vector<engine::JavaArg>& args;
    } voids[] = {
        {"no such class", "com/quizzaro/game/Nowhere", "showAd", "()V", none},
        {"class path with dots", "com.quizzaro.game.AppActivity", "showAd", "()V", none},
        {"no such method", kActivity, "showBanner", "()V", none},
        {"method by another signature", kActivity, "showAd", "(I)V", one},
        {"returns something else", kActivity, "showAd", "()I", none},
        {"signature without the argument", kUtils, "vibrate", "()V", one},
        {"argument without the signature", kUtils, "vibrate", "(I)V", none},
        {"argument of another kind", kUtils, "vibrate", "(J)V", one},
        {"string for an int", kUtils, "vibrate", "(I)V", text},
    };
    for (const auto& row : voids) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(engine::java().callStaticVoid(row.cls, row.method, row.sig, row.args));
        // A failed class or method look-up throws in Java. The exception must be cleared before
        // the bridge returns, or it would disturb the next JNI call.
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    // Three strings for a signature that takes one: nothing may be called, although each value has
    // the right kind.
    const std::vector<engine::JavaArg> three{std::string("a"), std::string("b"), std::string("c")};
    EXPECT_EQ(engine::java().callStaticString(kAlert, "showNativeAlert", "(Ljava/lang/String;)Ljava/lang/String;",
                                              three),
              std::nullopt);
    // A method look-up matches the return type too, so a method that returns String is not found
    // under Object, nor a void one under String.
    EXPECT_EQ(engine::java().callStaticString(kUtils, "text", "(I)Ljava/lang/Object;", one), std::nullopt);
    EXPECT_EQ(engine::java().callStaticString(kActivity, "showAd", "()Ljava/lang/String;", none), std::nullopt);
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(WithJava, AnExceptionLeftPendingElsewhereDoesNotStopTheCall)
{
    jclass runtime = env()->FindClass("java/lang/RuntimeException");
    ASSERT_NE(runtime, nullptr);
    // Leaves an exception pending on purpose. Look-ups are not allowed in that state, so the call
    // gets through only if the bridge clears the old exception first.
    env()->ThrowNew(runtime, "left over");
    env()->DeleteLocalRef(runtime);
    CommonClass::showAd();
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(takeCalls(), Calls{"com/quizzaro/game/AppActivity.showAd()"});
}

TEST_F(WithJava, AThreadTheJvmDoesNotKnowIsAttachedForTheCallOnly)
{
    // These start as JNI_OK, the opposite of what is expected, so the test fails if the worker
    // does not store its readings.
    jint before = JNI_OK;
    jint after = JNI_OK;
    std::size_t pending = 0;
    std::thread worker([&] {
        void* e = nullptr;
        before = vm()->GetEnv(&e, JNI_VERSION_1_6);
        // Each call must attach the thread and detach it again. A thread that ended while still
        // attached would cause trouble in the JVM.
        CommonClass::Vibrate(5);
        NativeAlert::showWithCallback("T", "M", "NO", "YES", "", 0, [](int, ButtonType) {});
        pending = NativeAlert::pendingCount();
        after = vm()->GetEnv(&e, JNI_VERSION_1_6);
    });
    // The variables are shared without a lock; joining first makes the worker's writes visible
    // here.
    worker.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(after, JNI_EDETACHED);
    EXPECT_EQ(pending, 1u);
    EXPECT_EQ(takeCalls(), (Calls{"com/quizzaro/engine/EngineUtils.vibrate(int 5)",
                                  R"(com/quizzaro/game/NativeAlert.showNativeAlert("T", "M", "NO", "YES", ""))"}));
}

TEST_F(WithJava, AThreadAttachedByItsOwnerStaysAttached)
{
    // Starts as detached, so the early return after a failed attach shows up as a test failure.
    jint after = JNI_EDETACHED;
    std::thread worker([&] {
        void* e = nullptr;
        if (vm()->AttachCurrentThread(&e, nullptr) != JNI_OK) return;
        CommonClass::showAd();
        // The thread was attached before the call, so the bridge must leave it so. Detaching it
        // would make the owner's environment pointer invalid.
        after = vm()->GetEnv(&e, JNI_VERSION_1_6);
        vm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_EQ(after, JNI_OK);
    EXPECT_EQ(takeCalls(), Calls{"com/quizzaro/game/AppActivity.showAd()"});
}

// The two ways leaks are seen below: the JVM's check of local references
// against the frame's capacity, and weakly watched strings that stay
// reachable. Both must see a leak made on purpose.
TEST_F(WithJava, LeakChecksSeeALeakMadeOnPurpose)
{
    ASSERT_EQ(env()->PushLocalFrame(0), JNI_OK);
    jstring kept = nullptr;
    // The 100 references overflow the frame of capacity 0 and set off the JVM's message. Just the
    // last string is kept in a variable and watched.
    for (int i = 0; i < 100; ++i) kept = env()->NewStringUTF("leaked");
    jclass harness = env()->FindClass(kHarness);
    jmethodID watch = env()->GetStaticMethodID(harness, "watch", "(Ljava/lang/Object;)V");
    env()->CallStaticVoidMethod(harness, watch, kept);
    EXPECT_NE(jvmOutput().find("JNI local refs"), std::string::npos);
    // The watched string is held by its local reference alone: it counts as reachable until the
    // frame is popped and frees it.
    EXPECT_EQ(stillReachable(), 1);
    env()->PopLocalFrame(nullptr);
    EXPECT_EQ(stillReachable(), 0);
    outputSeen();
}

TEST_F(WithJava, CallsLeaveNoLocalReferencesBehind)
{
    // Output from earlier tests has to be left out, as the deliberate leak above prints the very
    // message searched for here.
    const std::size_t mark = jvmOutput().size();
    ASSERT_EQ(env()->PushLocalFrame(0), JNI_OK);
    Results results;
    const std::vector<engine::JavaArg> echo{std::string("\xF0\x9F\x98\x80")};
    StderrCapture quiet;  // a "not found" line per call
    for (int round = 0; round < 40; ++round) {
        CommonClass::showAd();
        CommonClass::hideAd();
        CommonClass::FullAd();
        CommonClass::ShowRewardedVideo();
        CommonClass::openShareScreen();
        CommonClass::Vibrate(round);
        CommonClass::CancelVibrate();
        NativeAlert::showWithCallback("\xE2\x80\x9CT\xE2\x80\x9D", "M", "NO", "YES", "", round, results.callback());
        NativeAlert::show("T", "M", "OK");
        engine::java().callStaticString(kUtils, "echo", "(Ljava/lang/String;)Ljava/lang/String;", echo);
        engine::java().callStaticVoid(kActivity, "nothingHere", "()V", {});
        engine::java().callStaticVoid("com/quizzaro/game/Nowhere", "showAd", "()V", {});
    }
    // Still inside the frame: whatever the bridge kept would be reachable.
    EXPECT_EQ(watchedCount(), 40 * 2 * 6);
    EXPECT_EQ(stillReachable(), 0);
    EXPECT_EQ(jvmOutput().find("JNI local refs", mark), std::string::npos);
    env()->PopLocalFrame(nullptr);
    // Of the twelve calls in a round, the two with an unknown method or class never reach Java,
    // which leaves ten.
    EXPECT_EQ(takeCalls().size(), 40u * 10u);
    // Only showWithCallback registers an entry, one per round; no result was reported, so all 40
    // are still waiting.
    EXPECT_EQ(NativeAlert::pendingCount(), 40u);
}
