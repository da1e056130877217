#pragma once
// The seam for static calls into the app's Java part, and for the native
// methods the Java part calls back.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using JavaArg = std::variant<int, bool, std::string>;

class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    // Looks up the static method by class path ("org/example/App"), name and
    // JNI signature and calls it. False when the method could not be found:
    // nothing was called.
    virtual bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                                std::span<const JavaArg> args) = 0;
    // The same for a method returning a String: nothing when not found, or
    // when the method returned null or threw.
    virtual std::optional<std::string> callStaticString(std::string_view classPath, std::string_view method,
                                                        std::string_view signature,
                                                        std::span<const JavaArg> args) = 0;
    // The languages the device's user prefers, most preferred first, as the
    // platform names them (language tags such as "hi-IN", or locale names
    // such as "hi_IN.UTF-8"); none when it cannot tell.
    virtual std::vector<std::string> deviceLanguages() { return {}; }
};

// A Java part that has no methods at all (a bare desktop run).
class NoJava final : public JavaBridge {
public:
    bool callStaticVoid(std::string_view, std::string_view, std::string_view, std::span<const JavaArg>) override
    {
        return false;
    }
    std::optional<std::string> callStaticString(std::string_view, std::string_view, std::string_view,
                                                std::span<const JavaArg>) override
    {
        return std::nullopt;
    }
};

JavaBridge& java();
void setJava(std::unique_ptr<JavaBridge> bridge);

// The library's native methods, as the Java part reaches them. The game
// fills these in at load; the JNI exports and the stand-ins call them.
struct NativeMethods {
    std::function<void(const std::string& alertId, int which)> alertDidDismiss;
    std::function<void(bool closed)> setRewardedVideoClosed;
};
NativeMethods& nativeMethods();

}  // namespace engine
