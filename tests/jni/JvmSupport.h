#pragma once
// The JVM that the JNI tests run in, started in this process, and what the
// tests do with it on their own: calls into the Java test classes with plain
// JNI (never through the bridge under test), the JVM's own output, and the
// bridge's log lines on standard error.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

namespace jvmtest {

inline constexpr const char* kHarness = "com/quizzaro/test/Harness";
inline constexpr const char* kActivity = "com/quizzaro/game/AppActivity";
inline constexpr const char* kAlert = "com/quizzaro/game/NativeAlert";
inline constexpr const char* kUtils = "com/quizzaro/engine/EngineUtils";

JavaVM* vm();
// The main thread's environment (it created the JVM).
JNIEnv* env();

// What the JVM printed (check-jni warnings among it) since the start.
std::string jvmOutput();

// How the process stood just before and just after Java loaded the library.
struct LoadState {
    bool appBefore = false;
    bool jniBridgeBefore = false;
    bool nativeMethodsBefore = false;
    bool appAfter = false;
    bool jniBridgeAfter = false;
    bool nativeMethodsAfter = false;
};
const LoadState& loadState();

// Static calls of the test's own; a failure to find or a throw fails the test.
void callVoid(const char* cls, const char* method, const char* sig, ...);
int callInt(const char* cls, const char* method, const char* sig, ...);
void setStaticBool(const char* cls, const char* field, bool value);
// A null text sets null.
void setStaticString(const char* cls, const char* field, const char16_t* text);

// The calls that reached Java since the last take, one line each (see Harness.java).
std::vector<std::string> takeCalls();
// NativeAlert.close(id, which): the Java part reports a dialog's result. A
// null id is passed as null.
void closeAlert(const char16_t* id, int which);
// AppActivity.videoClosed(closed): the Java part reports the rewarded video.
void reportVideoClosed(bool closed);
// Strings the Java side watched that are still reachable after a full GC.
int stillReachable();
int watchedCount();

// Standard error of this process, taken away while this lives: for the
// bridge's log lines, and to keep expected ones out of the test's output.
class StderrCapture {
public:
    StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture();
    // Stops capturing; the lines written with the given prefix.
    std::vector<std::string> finish(const std::string& prefix);

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace jvmtest

// Every JVM test: state reset before, and afterwards no exception left
// pending and no complaint from the JVM's JNI checks.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Marks the JVM's output so far as seen (after a test provoked some).
    void outputSeen();
    JNIEnv* env() { return jvmtest::env(); }

private:
    std::size_t outputMark_ = 0;
};
