/*
 * Carries the game's static Java calls over JNI and converts text between UTF-8 and Java's UTF-16.
 * JNI_OnLoad stores the VM and installs the bridge, then runs the load hook. From then on a bridge
 * call goes through callStatic, which checks the signature, gets an environment for the calling
 * thread, looks up class and method, converts the arguments, calls and clears whatever was thrown.
 * Local references and thread attachment are scoped objects, so the early returns release them
 * too. Failures are mostly reported as one log line and an empty result, not as a C++ exception.
 */
#include "engine/platform/jni/JniBridge.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

// The library's load hook (the game's application object and native methods).
extern "C" void quizzaro_app_init();

namespace engine::jni {

namespace {

constexpr const char* kLogTag = "JNI";
constexpr char16_t kReplacement = 0xFFFD;
// Serves both as the signature of a string argument and as the return type of a String method.
constexpr std::string_view kStringType = "Ljava/lang/String;";

// Atomic because JNI_OnLoad writes it on the loading thread while loadedVM() may read it from
// another.
std::atomic<JavaVM*> g_vm{nullptr};

// Code points from U+10000 up are split into two surrogates. U+1F600 less 0x10000 is 0xF600; its
// upper bits give 0x3D and its low ten bits 0x200, hence D83D DE00.
void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes one to four bytes depending on the size of the code point; U+20AC takes the three-byte
// branch and becomes E2 82 AC. Surrogate values are not rejected here: utf16ToUtf8 replaces
// unpaired ones before calling.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Line breaks become spaces, since an exception's own text may span several lines and each message
// is to stay on one.
void logLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    systemLog(kLogTag, line.c_str());
}

// Deletes a local reference when it goes out of scope.
template <class T>
class LocalRef {
public:
    // Takes over the reference, which may be null; a null one is simply not deleted.
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    // Lets a std::vector hold these objects. The source is set to null so that the reference is
    // deleted once, by the new owner.
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.ref_) { other.ref_ = nullptr; }
    ~LocalRef()
    {
        // On a thread that stays in native code for long, local references would otherwise pile
        // up, as the JVM frees them by itself only on return to Java or on detach.
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    }
    T get() const { return ref_; }

private:
    JNIEnv* env_;
    T ref_;
};

// The calling thread's JNIEnv; a thread the JVM does not know is attached
// here and detached again when this goes out of scope.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : vm_(vm)
    {
        if (vm_ == nullptr) return;
        void* env = nullptr;
        // Asking first tells an already attached thread from an unknown one. Any other answer, or
        // a failed attach, leaves env_ null, which callers must check.
        const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
        if (state == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
        } else if (state == JNI_EDETACHED) {
            if (vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) {
                env_ = static_cast<JNIEnv*>(env);
                attached_ = true;
            }
        }
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    ~ThreadEnv()
    {
        // Detaches only what this object attached. A thread that came from Java, or that an outer
        // ThreadEnv attached, must keep its environment.
        if (attached_) vm_->DetachCurrentThread();
    }
    JNIEnv* get() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// One line about a thrown Java object: its toString(), or its class's name
// when even that throws.
std::string describeThrowable(JNIEnv* env, jthrowable thrown)
{
    // The caller must have cleared the exception already, because the look-ups and calls below are
    // not allowed while one is pending.
    LocalRef<jclass> cls(env, env->GetObjectClass(thrown));
    jmethodID toString = env->GetMethodID(cls.get(), "toString", "()Ljava/lang/String;");
    if (toString == nullptr) {
        env->ExceptionClear();
        return "an exception that cannot be described";
    }
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown, toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        // toString() threw, so the class's name is fetched through java.lang.Class instead. Each
        // step can throw in turn and clears its own exception before returning a fixed text.
        jclass classClass = env->FindClass("java/lang/Class");
        if (classClass == nullptr) {
            env->ExceptionClear();
            return "an exception whose description threw";
        }
        LocalRef<jclass> classClassRef(env, classClass);
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        if (getName == nullptr) {
            env->ExceptionClear();
            return "an exception whose description threw";
        }
        LocalRef<jstring> name(env, static_cast<jstring>(env->CallObjectMethod(cls.get(), getName)));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return "an exception whose description threw";
        }
        return fromJavaString(env, name.get()) + " (its description threw)";
    }
    // toString() may legally return null, which is not an error here.
    return text.get() != nullptr ? fromJavaString(env, text.get()) : "null";
}

// Clears a pending Java exception, logging it on one line with the context.
// True when there was one.
bool clearException(JNIEnv* env, std::string_view context)
{
    if (!env->ExceptionCheck()) return false;
    // The order matters: the throwable is fetched while still pending, then cleared, and only then
    // described, since describing it calls into Java.
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    const std::string what = thrown.get() != nullptr ? describeThrowable(env, thrown.get()) : "unknown";
    logLine(std::string(context) + ": " + what);
    return true;
}

// A failed look-up leaves a NoClassDefFoundError or NoSuchMethodError
// pending; any further JNI call with it pending would be undefined.
void clearQuietly(JNIEnv* env)
{
    if (env->ExceptionCheck()) env->ExceptionClear();
}

// Builds the JNI signature the arguments imply: an int and a string with return type V give
// "(ILjava/lang/String;)V".
std::string expectedSignature(std::span<const JavaArg> args, std::string_view returnType)
{
    std::string sig = "(";
    for (const JavaArg& arg : args) {
        if (std::holds_alternative<int>(arg)) sig += 'I';
        else if (std::holds_alternative<bool>(arg)) sig += 'Z';
        else sig += kStringType;
    }
    sig += ')';
    sig += returnType;
    return sig;
}

// The name used in log messages, for example "org/example/App.show(I)V".
std::string callName(std::string_view classPath, std::string_view method, std::string_view signature)
{
    std::string name(classPath);
    name += '.';
    name += method;
    name += signature;
    return name;
}

enum class Returns { Void, String };

// `found` turns true only when the call is actually made, and stays true if the method then
// throws. `text` is set only when a String method returned a non-null string.
struct CallResult {
    bool found = false;
    std::optional<std::string> text;
};

// The common path of both kinds of call. Every check that can fail comes before the call, so a
// result with `found` false means that the method did not run.
CallResult callStatic(JavaVM* vm, std::string_view classPath, std::string_view method, std::string_view signature,
                      std::span<const JavaArg> args, Returns returns)
{
    const std::string name = callName(classPath, method, signature);
    // The arguments are passed by the signature's word: one that does not
    // describe them would make the JVM read them wrongly.
    const std::string expected = expectedSignature(args, returns == Returns::Void ? "V" : kStringType);
    if (signature != expected) {
        logLine(name + ": the arguments given call for " + expected + "; not called");
        return {};
    }
    // Declared before all the local references below, so it is destroyed after them: they are
    // deleted while the thread is still attached.
    ThreadEnv threadEnv(vm);
    JNIEnv* env = threadEnv.get();
    if (env == nullptr) {
        logLine(name + ": no Java environment on this thread; not called");
        return {};
    }
    // Someone else's exception still pending: nothing may be called over it.
    clearException(env, "pending before " + name);

    // JNI wants zero-terminated strings, which a string_view does not promise, hence the copies
    // here and below.
    const std::string classPathZ(classPath);
    LocalRef<jclass> cls(env, env->FindClass(classPathZ.c_str()));
    if (cls.get() == nullptr) {
        clearQuietly(env);
        logLine(name + ": class not found");
        return {};
    }
    const std::string methodZ(method);
    const std::string signatureZ(signature);
    jmethodID id = env->GetStaticMethodID(cls.get(), methodZ.c_str(), signatureZ.c_str());
    if (id == nullptr) {
        clearQuietly(env);
        logLine(name + ": method not found");
        return {};
    }

    std::vector<jvalue> values(args.size());
    // Owns the Java strings until the call is over; `values` holds only the bare handles.
    std::vector<LocalRef<jstring>> strings;
    strings.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const int* n = std::get_if<int>(&args[i])) {
            values[i].i = static_cast<jint>(*n);
        } else if (const bool* b = std::get_if<bool>(&args[i])) {
            values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        } else {
            strings.emplace_back(env, toJavaString(env, std::get<std::string>(args[i])));
            if (strings.back().get() == nullptr) {
                clearException(env, name + ": argument " + std::to_string(i + 1) + " could not be made; not called");
                return {};
            }
            values[i].l = strings.back().get();
        }
    }

    CallResult result;
    // Set before the call, so a method that throws still counts as found.
    result.found = true;
    if (returns == Returns::Void) {
        env->CallStaticVoidMethodA(cls.get(), id, values.data());
        clearException(env, "exception from " + name);
        return result;
    }
    LocalRef<jstring> returned(env, static_cast<jstring>(env->CallStaticObjectMethodA(cls.get(), id, values.data())));
    // The exception is checked before the returned reference is used, as the value means nothing
    // after a throw.
    if (clearException(env, "exception from " + name)) return result;
    if (returned.get() != nullptr) result.text = fromJavaString(env, returned.get());
    return result;
}

}  // namespace

// Decodes one sequence per round. The first byte fixes the length and the limits of the second
// byte, and the loop over the rest stops at the first byte that does not fit.
std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes yields one unit, and one of four
    // bytes yields two.
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in
        // (which rules out overlong forms, surrogates and values past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t cp = 0;
        // C0 and C1 are left out because they could only start overlong forms. Like stray
        // continuation bytes and F5 to FF, they fall to the last branch.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            // E0 followed by less than A0 would encode a value below U+0800, and ED followed by
            // more than 9F a surrogate.
            if (b0 == 0xE0) low = 0xA0;
            if (b0 == 0xED) high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            // F0 followed by less than 90 would encode a value below U+10000, and F4 followed by
            // more than 8F one past U+10FFFF.
            if (b0 == 0xF0) low = 0x90;
            if (b0 == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        for (; taken < length && i + taken < n; ++taken) {
            const auto b = static_cast<unsigned char>(utf8[i + taken]);
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (b < lo || b > hi) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (taken == length) {
            appendUtf16(out, cp);
        } else {
            // The valid start of a sequence counts as one bad character; the
            // byte that broke it is read afresh.
            out.push_back(kReplacement);
        }
        // `taken` is at least 1, so the loop always moves on. For E2 82 41 it ends at 2: one
        // U+FFFD is written and 41 is then read as "A".
        i += taken;
    }
    return out;
}

// A high surrogate is joined with the low one right after it: D83D DE00 gives 0x10000 + 0xF400 +
// 0x200 = U+1F600.
std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            // Skips the low surrogate just consumed, in addition to the loop's own step.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

jstring toJavaString(JNIEnv* env, std::string_view utf8)
{
    const std::u16string units = utf8ToUtf16(utf8);
    // jsize is a signed 32-bit number, so a greater length would not survive the cast below.
    if (units.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text)
{
    if (text == nullptr) return {};
    const jsize length = env->GetStringLength(text);
    if (length <= 0) return {};
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Copies the units into our own buffer, so there is nothing to release afterwards. The
    // explicit length also keeps embedded NULs.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

bool JniBridge::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                               std::span<const JavaArg> args)
{
    // True even when the method threw: the exception has been logged and cleared by then.
    return callStatic(vm_, classPath, method, signature, args, Returns::Void).found;
}

std::optional<std::string> JniBridge::callStaticString(std::string_view classPath, std::string_view method,
                                                       std::string_view signature, std::span<const JavaArg> args)
{
    return callStatic(vm_, classPath, method, signature, args, Returns::String).text;
}

// Gives at most one language, the default locale's tag, and an empty list when any step fails.
std::vector<std::string> JniBridge::deviceLanguages()
{
    ThreadEnv threadEnv(vm_);
    JNIEnv* env = threadEnv.get();
    if (env == nullptr) return {};
    clearException(env, "pending before the device's language");
    LocalRef<jclass> locale(env, env->FindClass("java/util/Locale"));
    if (locale.get() == nullptr) {
        clearQuietly(env);
        return {};
    }
    jmethodID getDefault = env->GetStaticMethodID(locale.get(), "getDefault", "()Ljava/util/Locale;");
    // The second look-up is skipped when the first failed, since its exception is still pending.
    // The null check below then covers both.
    jmethodID toTag = getDefault != nullptr ? env->GetMethodID(locale.get(), "toLanguageTag", "()Ljava/lang/String;")
                                            : nullptr;
    if (toTag == nullptr) {
        clearQuietly(env);
        return {};
    }
    LocalRef<jobject> current(env, env->CallStaticObjectMethod(locale.get(), getDefault));
    if (clearException(env, "java.util.Locale.getDefault") || current.get() == nullptr) return {};
    LocalRef<jstring> tag(env, static_cast<jstring>(env->CallObjectMethod(current.get(), toTag)));
    if (clearException(env, "java.util.Locale.toLanguageTag") || tag.get() == nullptr) return {};
    std::string text = fromJavaString(env, tag.get());
    if (text.empty()) return {};
    return {std::move(text)};
}

JavaVM* loadedVM() { return g_vm.load(); }

}  // namespace engine::jni

// The JVM loads the library: keep the VM, route the game's Java calls over
// JNI and run the library's load hook, once however often this is called.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/)
{
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    static std::once_flag once;
    bool started = true;
    std::call_once(once, [&] {
        engine::jni::g_vm.store(vm);
        // The VM and the bridge are in place before the load hook runs, so the hook can already
        // make Java calls.
        engine::setJava(std::make_unique<engine::jni::JniBridge>(vm));
        // A C++ exception must not pass through this C entry point into the JVM, so everything the
        // hook throws is caught here.
        try {
            quizzaro_app_init();
        } catch (const std::exception& e) {
            engine::jni::logLine(std::string("the library's load hook failed: ") + e.what());
            started = false;
        } catch (...) {
            engine::jni::logLine("the library's load hook failed");
            started = false;
        }
    });
    return started ? JNI_VERSION_1_6 : JNI_ERR;
}
