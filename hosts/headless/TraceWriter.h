#pragma once
// The headless trace: one JSON object a line, stamped with the virtual clock.

#include <cstddef>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace headless {

class TraceWriter final : public engine::TraceSink {
public:
    explicit TraceWriter(std::FILE* out) : out_(out) {}

    void setTime(double t) { time_ = t; }
    [[nodiscard]] double time() const { return time_; }
    // How many events have been written: a host can tell whether something
    // it did had any effect on the game.
    [[nodiscard]] std::size_t events() const { return events_; }

    // An event with its fields; t and ev come first.
    void write(const char* ev, nlohmann::ordered_json fields = nlohmann::ordered_json::object());

    void log(std::string_view text) override;
    void sound(std::string_view file) override;
    void volume(float effects, float music) override;
    void java(std::string_view cls, std::string_view method, std::string_view sig,
              const std::vector<engine::TraceValue>& args, bool found) override;
    void native(std::string_view method, const std::vector<engine::TraceValue>& args) override;
    void setting(std::string_view key, const engine::TraceValue& value) override;
    void flush() override;
    void scene(std::string_view name) override;
    void transition(std::string_view to, float duration) override;
    void added(std::string_view cls, int z) override;
    void removed(std::string_view cls, int z) override;
    void dialog(std::string_view id, std::string_view title, std::string_view message,
                const std::vector<std::string>& buttons) override;
    void pause() override;
    void resume() override;
    void exit() override;
    void focus(std::optional<std::string_view> name, const engine::Rect& box) override;

    static nlohmann::ordered_json toJson(const engine::TraceValue& v);
    // Rounds to 3 decimals, as the trace's numbers are read.
    static double round3(double v);

private:
    std::FILE* out_;
    double time_ = 0;
    std::size_t events_ = 0;
    std::string line_;
};

}  // namespace headless
