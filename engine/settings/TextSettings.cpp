#include "engine/settings/TextSettings.h"

#include <utility>

namespace engine {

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
        if (!problem.empty()) reportSettingsProblem("cannot read \"" + key_ + "\" in " + where_ + " (" + problem + "); using the defaults");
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
            reportSettingsProblem("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + "); kept it as \"" + aside +
                   "\" and starting with the defaults");
            return true;
        }
        break;
    }
    reportSettingsProblem("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + ") and could not be kept aside (" +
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
        reportSettingsProblem("cannot save \"" + key_ + "\" in " + where_ + " (" + problem + "); the stored settings are kept");
        return false;
    }
    return true;
}

}  // namespace engine
