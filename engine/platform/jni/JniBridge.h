#pragma once
// The app's Java part reached over JNI: the bridge the library installs when
// a JVM loads it (JNI_OnLoad), and the string conversions both directions
// need.
//
// JNI's own *StringUTF* functions speak "modified" UTF-8 (NUL as C0 80,
// characters beyond U+FFFF as two encoded surrogates), which is not the UTF-8
// the game's text is in. Strings therefore cross as UTF-16 (NewString,
// GetStringRegion), converted here.

#include <jni.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace engine::jni {

// UTF-8 to UTF-16. Each ill-formed part of the input (a stray or missing
// continuation byte, an overlong form, an encoded surrogate, anything past
// U+10FFFF) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// A new local reference to a Java string holding the text, or null when the
// JVM could not make one (an OutOfMemoryError is then pending).
jstring toJavaString(JNIEnv* env, std::string_view utf8);
// The Java string's text as UTF-8; "" for null.
std::string fromJavaString(JNIEnv* env, jstring text);

// Static calls into the JVM that loaded the library. Each call runs on the
// calling thread: a thread the JVM does not know yet is attached for the call
// and detached after it. A Java exception never outlives a call: it is logged
// on one line and cleared.
class JniBridge final : public JavaBridge {
public:
    explicit JniBridge(JavaVM* vm) : vm_(vm) {}

    bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                        std::span<const JavaArg> args) override;
    std::optional<std::string> callStaticString(std::string_view classPath, std::string_view method,
                                                std::string_view signature,
                                                std::span<const JavaArg> args) override;
    // java.util.Locale.getDefault().toLanguageTag(): the device's language
    // on Android, -Duser.language in a plain JVM.
    std::vector<std::string> deviceLanguages() override;

private:
    JavaVM* vm_;
};

// The JVM that loaded the library; null before JNI_OnLoad.
JavaVM* loadedVM();

}  // namespace engine::jni
