/*
 * Keeps the process-wide hooks between the game and its host: the Java bridge, the native method
 * table, the random source, the date and the current application. The getters consult the held
 * values on every call, so a replacement takes effect at once.
 */
#include <chrono>
#include <ctime>
#include <random>

#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/System.h"

namespace engine {

namespace {
std::unique_ptr<JavaBridge>& javaHolder()
{
    static std::unique_ptr<JavaBridge> bridge = std::make_unique<NoJava>();
    return bridge;
}
std::function<std::uint32_t()>& randomHolder()
{
    static std::function<std::uint32_t()> fn;
    return fn;
}
std::optional<LocalDate>& dateHolder()
{
    static std::optional<LocalDate> d;
    return d;
}
Application* g_app = nullptr;
}  // namespace

JavaBridge& java() { return *javaHolder(); }
// A null bridge becomes NoJava, so java() can dereference without a check. References it gave out
// earlier die with the old bridge.
void setJava(std::unique_ptr<JavaBridge> bridge) { javaHolder() = bridge ? std::move(bridge) : std::make_unique<NoJava>(); }

NativeMethods& nativeMethods()
{
    static NativeMethods m;
    return m;
}

std::uint32_t arc4random()
{
    if (auto& fn = randomHolder()) return fn();
    static std::random_device device;
    return static_cast<std::uint32_t>(device());
}

void setRandomSource(std::function<std::uint32_t()> source) { randomHolder() = std::move(source); }

LocalDate localDate()
{
    if (auto& d = dateHolder()) return *d;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: 124 and 0 give January 2024.
    return LocalDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void setLocalDate(std::optional<LocalDate> date) { dateHolder() = date; }

Application::Application()
{
    g_app = this;
}

Application::~Application()
{
    // A newer Application may have taken over the pointer, which must then stay.
    if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

}  // namespace engine
