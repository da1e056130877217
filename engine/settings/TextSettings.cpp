#include "engine/settings/TextSettings.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

// One line on standard error, control characters escaped, as the file
// backend reports.
void report(const std::string& message)
{
    std::string line = "settings: ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::optional<std::string> MemoryTextStorage::read(std::string_view key, std::string*)
{
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemoryTextStorage::write(std::string_view key, std::string_view text, std::string* problem)
{
    if (refuseWrites) {
        if (problem) *problem = *refuseWrites;
        return false;
    }
    values.insert_or_assign(std::string(key), std::string(text));
    return true;
}

TextSettings::TextSettings(std::shared_ptr<TextStorage> storage, std::string key, std::string where)
    : storage_(std::move(storage)), key_(std::move(key)), where_(std::move(where))
{
    load();
}

void TextSettings::load()
{
    std::string problem;
    const std::optional<std::string> text = storage_->read(key_, &problem);
    if (!text) {
        if (!problem.empty()) report("cannot read \"" + key_ + "\" in " + where_ + " (" + problem + "); using the defaults");
        return;
    }
    if (auto parsed = parseSettings(*text, &problem)) {
        values_ = std::move(*parsed);
        return;
    }
    damaged_ = *text;
    damagedProblem_ = problem;
    if (moveAside()) damaged_.reset();
}

bool TextSettings::moveAside()
{
    constexpr int kMaxKept = 1000;
    std::string problem;
    for (int n = 1; n <= kMaxKept; ++n) {
        const std::string aside = key_ + ".corrupt-" + std::to_string(n);
        std::string readProblem;
        if (storage_->read(aside, &readProblem) || !readProblem.empty()) continue;  // taken: never overwritten
        if (storage_->write(aside, *damaged_, &problem)) {
            keptAside_ = aside;
            report("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + "); kept it as \"" + aside +
                   "\" and starting with the defaults");
            return true;
        }
        break;
    }
    report("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + ") and could not be kept aside (" +
           (problem.empty() ? std::string("no free key") : problem) +
           "); starting with the defaults and leaving the value as it is");
    return false;
}

bool TextSettings::persist(const SettingsMap& values)
{
    if (damaged_) {
        if (!moveAside()) return false;
        damaged_.reset();
    }
    std::string problem;
    if (!storage_->write(key_, serializeSettings(values), &problem)) {
        report("cannot save \"" + key_ + "\" in " + where_ + " (" + problem + "); the stored settings are kept");
        return false;
    }
    return true;
}

}  // namespace engine
