#pragma once
// Observer of what the game does, for the headless driver's trace. The engine
// reports through `trace()`, which is null unless a host installed one.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

using TraceValue = std::variant<bool, int, double, std::string>;

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void log(std::string_view text) = 0;
    virtual void sound(std::string_view file) = 0;
    virtual void volume(float effects, float music) = 0;
    virtual void java(std::string_view cls, std::string_view method, std::string_view sig,
                      const std::vector<TraceValue>& args, bool found) = 0;
    virtual void native(std::string_view method, const std::vector<TraceValue>& args) = 0;
    virtual void setting(std::string_view key, const TraceValue& value) = 0;
    virtual void flush() = 0;
    virtual void scene(std::string_view name) = 0;
    virtual void transition(std::string_view to, float duration) = 0;
    virtual void added(std::string_view cls, int z) = 0;
    virtual void removed(std::string_view cls, int z) = 0;
    virtual void dialog(std::string_view id, std::string_view title, std::string_view message,
                        const std::vector<std::string>& buttons) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void exit() = 0;
    // The keyboard or gamepad focus moved to the named node, whose box is in
    // design coordinates; no name: the focus is hidden again.
    virtual void focus(std::optional<std::string_view> name, const Rect& box)
    {
        (void)name;
        (void)box;
    }
};

TraceSink* trace();
void setTrace(TraceSink* sink);

}  // namespace engine
