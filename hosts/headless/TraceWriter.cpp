/*
 * Writes trace events as lines of JSON to the stream given at construction. The event methods pack
 * their arguments into ordered fields and pass them to write, which adds the time and the event's
 * name, sends the line out and counts it. The stamp is whatever setTime was last given, so the
 * host has to move the clock before it lets the game act.
 */
#include "hosts/headless/TraceWriter.h"

#include <cmath>

namespace headless {

using nlohmann::ordered_json;

// Halves round away from zero. 1.23456 becomes 1235 / 1000 = 1.235, and -0.0004 becomes a negative
// zero, which the comparison turns into plain 0.
double TraceWriter::round3(double v)
{
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

// The JSON type follows the alternative the value holds. Numbers are not rounded here, unlike
// those passed through round3.
ordered_json TraceWriter::toJson(const engine::TraceValue& v)
{
    return std::visit([](const auto& x) { return ordered_json(x); }, v);
}

void TraceWriter::write(const char* ev, ordered_json fields)
{
    ordered_json obj = ordered_json::object();
    obj["t"] = round3(time_);
    obj["ev"] = ev;
    // Insertion order is kept, which puts t and ev first. A field that used either name would
    // replace its value.
    for (auto& [k, v] : fields.items()) obj[k] = std::move(v);
    // Without indentation, and with line breaks inside strings escaped, each event stays on one
    // line. Invalid UTF-8 is replaced, where the default handler would throw.
    line_ = obj.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
    ++events_;
}

void TraceWriter::log(std::string_view text) { write("log", {{"text", std::string(text)}}); }
void TraceWriter::sound(std::string_view file) { write("sound", {{"file", std::string(file)}}); }
void TraceWriter::volume(float effects, float music)
{
    // Rounding also hides the widening from float: 0.1f is about 0.100000001 as a double and is
    // written as 0.1.
    write("volume", {{"effects", round3(effects)}, {"music", round3(music)}});
}

void TraceWriter::java(std::string_view cls, std::string_view method, std::string_view sig,
                       const std::vector<engine::TraceValue>& args, bool found)
{
    // Made an array explicitly, so a call without arguments shows [] and not null.
    ordered_json a = ordered_json::array();
    for (const auto& v : args) a.push_back(toJson(v));
    write("java", {{"class", std::string(cls)},
                   {"method", std::string(method)},
                   {"sig", std::string(sig)},
                   {"args", std::move(a)},
                   {"found", found}});
}

void TraceWriter::native(std::string_view method, const std::vector<engine::TraceValue>& args)
{
    ordered_json a = ordered_json::array();
    for (const auto& v : args) a.push_back(toJson(v));
    write("native", {{"method", std::string(method)}, {"args", std::move(a)}});
}

void TraceWriter::setting(std::string_view key, const engine::TraceValue& value)
{
    write("setting", {{"key", std::string(key)}, {"value", toJson(value)}});
}

// Records the game's flush as an event; the output stream itself is not flushed.
void TraceWriter::flush() { write("flush"); }
void TraceWriter::scene(std::string_view name) { write("scene", {{"name", std::string(name)}}); }
void TraceWriter::transition(std::string_view to, float duration)
{
    write("transition", {{"to", std::string(to)}, {"duration", round3(duration)}});
}
void TraceWriter::added(std::string_view cls, int z) { write("added", {{"class", std::string(cls)}, {"z", z}}); }
void TraceWriter::removed(std::string_view cls, int z) { write("removed", {{"class", std::string(cls)}, {"z", z}}); }

void TraceWriter::dialog(std::string_view id, std::string_view title, std::string_view message,
                         const std::vector<std::string>& buttons)
{
    write("dialog", {{"id", std::string(id)},
                     {"title", std::string(title)},
                     {"message", std::string(message)},
                     {"buttons", buttons}});
}

void TraceWriter::pause() { write("pause"); }
void TraceWriter::resume() { write("resume"); }
void TraceWriter::exit() { write("exit"); }

void TraceWriter::focus(std::optional<std::string_view> name, const engine::Rect& box)
{
    // With no focus the name is null and the box is left out, so a reader must not expect that
    // key.
    if (!name) {
        write("focus", {{"name", nullptr}});
        return;
    }
    write("focus", {{"name", std::string(*name)},
                    {"box", {round3(box.origin.x), round3(box.origin.y), round3(box.size.width), round3(box.size.height)}}});
}

}  // namespace headless
