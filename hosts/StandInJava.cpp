/*
 * Answers the game's calls to Java when there is no Java side. Both call methods go through report
 * first, which traces the call and tells whether the method counts as present. Void calls then
 * reach the onVoidCall hook, while a showNativeAlert is stored as an open dialog, handed to
 * onDialog and answered with its id.
 */
#include "hosts/StandInJava.h"

#include "engine/core/Trace.h"

std::vector<std::string> splitList(std::string_view list)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    // "a,,b" gives "a" and "b"; an empty list takes one turn and adds nothing.
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) comma = list.size();
        if (comma > pos) out.emplace_back(list.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return out;
}

bool StandInJava::report(std::string_view cls, std::string_view method, std::string_view sig,
                         std::span<const engine::JavaArg> args)
{
    // Matched by method name alone, whatever the class.
    const bool found = missing_.find(method) == missing_.end();
    if (auto* t = engine::trace()) {
        std::vector<engine::TraceValue> values;
        for (const auto& a : args) {
            std::visit([&](const auto& v) { values.emplace_back(v); }, a);
        }
        t->java(cls, method, sig, values, found);
    }
    return found;
}

bool StandInJava::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                                 std::span<const engine::JavaArg> args)
{
    if (!report(classPath, method, signature, args)) return false;
    // Set before the hook, so onVoidCall already sees it.
    if (method == "ShowRewardedVideo") videoRequested = true;
    onVoidCall(method);
    return true;
}

std::optional<std::string> StandInJava::callStaticString(std::string_view classPath, std::string_view method,
                                                         std::string_view signature,
                                                         std::span<const engine::JavaArg> args)
{
    if (!report(classPath, method, signature, args)) return std::nullopt;
    // Other string calls are traced but return nothing, just like a missing method.
    if (method != "showNativeAlert" || args.size() != 5) return std::nullopt;
    OpenDialog d;
    d.id = std::to_string(nextId_++);
    const auto text = [&](std::size_t i) {
        const auto* s = std::get_if<std::string>(&args[i]);
        return s ? *s : std::string();
    };
    d.title = text(0);
    d.message = text(1);
    // Labels keep their slots while buttons close up: "Yes", "", "No" gives the buttons "Yes" and
    // "No".
    for (std::size_t i = 2; i < 5; ++i) {
        d.labels[i - 2] = text(i);
        if (!text(i).empty()) d.buttons.push_back(text(i));
    }
    if (auto* t = engine::trace()) t->dialog(d.id, d.title, d.message, d.buttons);
    // Stored as a copy, so the id returned below stays valid even if onDialog removes the entry.
    dialogs_.push_back(d);
    onDialog(dialogs_.back());
    return d.id;
}
