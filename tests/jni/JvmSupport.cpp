/*
 * Runs the JNI tests against a real JVM started inside the test process. The variant on the
 * command line selects the test suite and, except for "text", has the JVM started first and Java
 * load the native library, with the bridge's state recorded before and after. The helpers then
 * reach static Java methods and fields through one stored JNIEnv, so they belong on the thread
 * that started the JVM. Everything the JVM prints is collected in one string, and the fixture
 * fails a test if its share of that string holds a warning.
 */
#include "tests/jni/JvmSupport.h"

#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/jni/JniBridge.h"
#include "engine/settings/SettingsStore.h"
#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/frame/NativeAlert.h"

namespace jvmtest {

namespace {
JavaVM* g_vm = nullptr;
// Valid only on the thread that created the JVM, and null in the "text" variant, which starts
// none.
JNIEnv* g_env = nullptr;
LoadState g_load;
// The JVM may print from threads of its own while a test reads the text.
std::mutex g_outputMutex;
// Only ever grows, so a position noted earlier stays valid as a starting point for substr.
std::string g_output;

// The JVM's printing, kept for the tests and passed on to standard error.
__attribute__((format(printf, 2, 0))) jint JNICALL captureOutput(FILE* /*stream*/, const char* format, va_list args)
{
    // A message of 4096 bytes or more is cut to fit, in the kept copy and on standard error alike,
    // while the return value still gives its full length.
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return n;
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_output += buffer;
    }
    std::fputs(buffer, stderr);
    return n;
}

// Frees every local reference a helper made.
class Frame {
public:
    // The main thread never returns into Java, so without a frame its local references would pile
    // up for the whole run. A reference made inside a frame must not be used after it closes.
    Frame() { env()->PushLocalFrame(16); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { env()->PopLocalFrame(nullptr); }
};

// A failed FindClass leaves a Java exception pending, and most JNI calls are not allowed until it
// is cleared. The failure goes to the running test, and the caller must still stop on null.
jclass classOf(const char* cls)
{
    jclass c = env()->FindClass(cls);
    if (c == nullptr) {
        env()->ExceptionClear();
        ADD_FAILURE() << "test class " << cls << " not found";
    }
    return c;
}

// The signature has to match exactly, return type included, and the method must be static;
// otherwise the lookup throws and is handled as in classOf.
jmethodID staticMethod(jclass c, const char* method, const char* sig)
{
    jmethodID id = env()->GetStaticMethodID(c, method, sig);
    if (id == nullptr) {
        env()->ExceptionClear();
        ADD_FAILURE() << "test method " << method << sig << " not found";
    }
    return id;
}

// ExceptionDescribe also clears the exception, so one thrown by a helper's own call is reported
// here and not again in TearDown as left pending.
void failOnThrow(const char* what)
{
    if (env()->ExceptionCheck()) {
        env()->ExceptionDescribe();
        ADD_FAILURE() << "the test's own call " << what << " threw";
    }
}

// Passes UTF-16 units through unchanged, so lone surrogates and characters beyond the basic plane
// reach Java as written. Null becomes a Java null, and the reference belongs to the caller's
// frame.
jstring javaText(const char16_t* text)
{
    if (text == nullptr) return nullptr;
    const std::u16string_view view(text);
    return env()->NewString(reinterpret_cast<const jchar*>(view.data()), static_cast<jsize>(view.size()));
}

bool bridgeIsJni() { return dynamic_cast<engine::jni::JniBridge*>(&engine::java()) != nullptr; }
bool nativeMethodsSet()
{
    return static_cast<bool>(engine::nativeMethods().alertDidDismiss) &&
           static_cast<bool>(engine::nativeMethods().setRewardedVideoClosed);
}
}  // namespace

JavaVM* vm() { return g_vm; }
JNIEnv* env() { return g_env; }
const LoadState& loadState() { return g_load; }

std::string jvmOutput()
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output;
}

// The arguments must match sig, as nothing checks them against it here. Small types such as
// jboolean arrive widened to int by the variadic call, which is how the V form of the JNI call
// reads them.
void callVoid(const char* cls, const char* method, const char* sig, ...)
{
    Frame frame;
    jclass c = classOf(cls);
    if (c == nullptr) return;
    jmethodID id = staticMethod(c, method, sig);
    if (id == nullptr) return;
    va_list args;
    va_start(args, sig);
    env()->CallStaticVoidMethodV(c, id, args);
    va_end(args);
    failOnThrow(method);
}

// A -1 for a missing class or method comes with a test failure already recorded, so it need not be
// told apart from a real -1.
int callInt(const char* cls, const char* method, const char* sig, ...)
{
    Frame frame;
    jclass c = classOf(cls);
    if (c == nullptr) return -1;
    jmethodID id = staticMethod(c, method, sig);
    if (id == nullptr) return -1;
    va_list args;
    va_start(args, sig);
    const jint n = env()->CallStaticIntMethodV(c, id, args);
    va_end(args);
    failOnThrow(method);
    return n;
}

void setStaticBool(const char* cls, const char* field, bool value)
{
    Frame frame;
    jclass c = classOf(cls);
    if (c == nullptr) return;
    jfieldID id = env()->GetStaticFieldID(c, field, "Z");
    // ASSERT_NE returns from the enclosing function, which works only because this one returns
    // void.
    ASSERT_NE(id, nullptr) << field;
    env()->SetStaticBooleanField(c, id, value ? JNI_TRUE : JNI_FALSE);
}

void setStaticString(const char* cls, const char* field, const char16_t* text)
{
    Frame frame;
    jclass c = classOf(cls);
    if (c == nullptr) return;
    jfieldID id = env()->GetStaticFieldID(c, field, "Ljava/lang/String;");
    ASSERT_NE(id, nullptr) << field;
    env()->SetStaticObjectField(c, id, javaText(text));
}

// An empty result can also mean that the class, the method or the call failed, but a test failure
// has then been recorded.
std::vector<std::string> takeCalls()
{
    Frame frame;
    std::vector<std::string> out;
    jclass c = classOf(kHarness);
    if (c == nullptr) return out;
    jmethodID id = staticMethod(c, "take", "()[Ljava/lang/String;");
    if (id == nullptr) return out;
    auto lines = static_cast<jobjectArray>(env()->CallStaticObjectMethod(c, id));
    failOnThrow("take");
    if (lines == nullptr) return out;
    const jsize n = env()->GetArrayLength(lines);
    for (jsize i = 0; i < n; ++i) {
        auto line = static_cast<jstring>(env()->GetObjectArrayElement(lines, i));
        // The lines are printable ASCII by construction: no conversion of ours.
        const char* chars = env()->GetStringUTFChars(line, nullptr);
        out.emplace_back(chars);
        env()->ReleaseStringUTFChars(line, chars);
        // The frame reserves 16 references and the array may hold more lines than that. Freed one
        // by one, they stay within it; otherwise the JVM's checks could print a warning that fails
        // the test.
        env()->DeleteLocalRef(line);
    }
    return out;
}

void closeAlert(const char16_t* id, int which)
{
    Frame frame;
    jstring text = javaText(id);
    // The string lives in this function's frame, so it outlasts the inner frame that callVoid
    // opens and closes.
    callVoid(kAlert, "close", "(Ljava/lang/String;I)V", text, static_cast<jint>(which));
}

void reportVideoClosed(bool closed)
{
    callVoid(kActivity, "videoClosed", "(Z)V", static_cast<jboolean>(closed ? JNI_TRUE : JNI_FALSE));
}

int stillReachable() { return callInt(kHarness, "stillReachable", "()I"); }
int watchedCount() { return callInt(kHarness, "watchedCount", "()I"); }

// Redirects the file descriptor and not just the stream, so writes that bypass stdio are caught
// too. The flush comes first so that text printed earlier still goes to the real standard error.
StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(STDERR_FILENO);
    if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), STDERR_FILENO);
}

// Restores standard error when a test leaves early. After an explicit finish it does nothing,
// because saved_ is then -1.
StderrCapture::~StderrCapture() { finish(""); }

// Ends the capture and returns the lines that begin with prefix; an empty prefix matches every
// line. A second call returns nothing.
std::vector<std::string> StderrCapture::finish(const std::string& prefix)
{
    std::vector<std::string> lines;
    if (saved_ < 0 || file_ == nullptr) return lines;
    // Flushed before the descriptor is switched back, or buffered text would miss the file.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::rewind(file_);
    std::string text;
    char buffer[1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts: "a\nb" gives "a" and "b", while "a\n" gives
        // only "a".
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

// `language`: the JVM's default locale's language and country ("hi", "IN"), or empty for the machine's.
bool startJvm(const std::string& classes, const std::string& language = {}, const std::string& country = {})
{
    // JavaVMOption keeps just a pointer to its text, so these strings have to live until
    // JNI_CreateJavaVM has returned.
    const std::string userLanguage = "-Duser.language=" + language;
    const std::string userCountry = "-Duser.country=" + country;
    std::string classPath = "-Djava.class.path=" + classes;
    std::vector<JavaVMOption> options;
    const auto option = [&](const char* text, void* extra = nullptr) {
        JavaVMOption o{};
        o.optionString = const_cast<char*>(text);
        o.extraInfo = extra;
        options.push_back(o);
    };
    option(classPath.c_str());
    if (!language.empty()) {
        option(userLanguage.c_str());
        option(userCountry.c_str());
    }
    // The JVM's own checks of every JNI call: misuse is reported (a warning
    // fails the test) or ends the process.
    option("-Xcheck:jni");
    option("-Xint");
    option("-XX:+UseSerialGC");
    option("-Xmx64m");
    option("-XX:-UsePerfData");
    option("-Xrs");
    // The hook's function pointer travels in extraInfo. The search for warnings in TearDown
    // depends on it, as it is what fills g_output.
    option("vfprintf", reinterpret_cast<void*>(&captureOutput));
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the JVM does not know stops it from starting, so the tests cannot run with the JNI
    // checks silently dropped.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&g_vm, &env, &args) != JNI_OK) return false;
    g_env = static_cast<JNIEnv*>(env);
    return true;
}

// Java loads the library, as the app does: System.load runs JNI_OnLoad and
// binds the native methods.
bool loadLibrary(const std::string& path)
{
    // Read before the load so that tests can tell what loading the library itself set up.
    g_load.appBefore = engine::Application::instance() != nullptr;
    g_load.jniBridgeBefore = bridgeIsJni();
    g_load.nativeMethodsBefore = nativeMethodsSet();
    {
        Frame frame;
        // No test is running yet, so failures here return false for main to report instead of
        // going through classOf. Even the "absent" variant needs the harness class in its folder.
        jclass c = env()->FindClass(kHarness);
        if (c == nullptr) return false;
        jmethodID id = env()->GetStaticMethodID(c, "load", "(Ljava/lang/String;)V");
        if (id == nullptr) return false;
        env()->CallStaticVoidMethod(c, id, env()->NewStringUTF(path.c_str()));
        if (env()->ExceptionCheck()) {
            env()->ExceptionDescribe();
            return false;
        }
    }
    g_load.appAfter = engine::Application::instance() != nullptr;
    g_load.jniBridgeAfter = bridgeIsJni();
    g_load.nativeMethodsAfter = nativeMethodsSet();
    return true;
}

}  // namespace

}  // namespace jvmtest

void JvmTest::SetUp()
{
    // Marked before the reset call, so a warning raised by the reset counts against this test too.
    outputMark_ = jvmtest::jvmOutput().size();
    jvmtest::callVoid(jvmtest::kHarness, "reset", "()V");
    // The registry, the settings and the flags below are shared by the whole process, so each test
    // starts them from known values.
    NativeAlert::clearRegistry();
    engine::setSettings(nullptr);
    CommonClass::isAdShowing = true;
    isPopupTap = false;
}

void JvmTest::TearDown()
{
    EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
    // A pending exception would spoil the next test's JNI calls, so it is cleared once reported.
    if (env()->ExceptionCheck()) env()->ExceptionClear();
    const std::string output = jvmtest::jvmOutput().substr(outputMark_);
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << "the JVM's JNI checks complained:\n" << output;
    NativeAlert::clearRegistry();
}

// Moves the mark to the end of the output, so a warning a test provoked and has already looked at
// does not fail it in TearDown.
void JvmTest::outputSeen() { outputMark_ = jvmtest::jvmOutput().size(); }

// quizzaro_jni_tests <variant> [<path of libquizzaro.so> <classes folder>]
// The variant names the Java part the classes folder holds and so the tests
// that apply: full, bare, absent (no game classes at all), faulty, and
// hindi (the full classes in a JVM whose default locale is hi-IN); "text"
// needs no JVM.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so the variant is argv[1] even
    // when flags come before it. Wrong usage exits with 2, a JVM or library that fails to start or
    // load with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s text | full|bare|absent|faulty|hindi LIBRARY CLASSES\n", argv[0]);
        return 2;
    }
    const std::string variant = argv[1];
    std::string suite;
    if (variant == "text") suite = "Text.*";
    else if (variant == "full") suite = "WithJava.*";
    else if (variant == "hindi") suite = "InHindi.*";
    else if (variant == "bare" || variant == "absent") suite = "Missing.*";
    else if (variant == "faulty") suite = "Faulty.*";
    else {
        std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        return 2;
    }
    if (variant != "text") {
        if (argc < 4) {
            std::fprintf(stderr, "variant %s needs the library and the classes folder\n", variant.c_str());
            return 2;
        }
        const bool hindi = variant == "hindi";
        if (!jvmtest::startJvm(argv[3], hindi ? "hi" : "", hindi ? "IN" : "")) {
            std::fprintf(stderr, "the JVM did not start\n");
            return 1;
        }
        // System.load wants an absolute path.
        if (!jvmtest::loadLibrary(std::filesystem::absolute(argv[2]).string())) {
            std::fprintf(stderr, "Java could not load %s\n", argv[2]);
            return 1;
        }
    }
    // A filter given by the user is kept; only the default "*" is narrowed, since the other suites
    // expect a different set of Java classes.
    if (GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, suite);
    return RUN_ALL_TESTS();
}
