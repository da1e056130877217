/*
 * Keeps all settings as one serialized text value in a key-value storage. The constructor loads
 * and parses that value, and a flush reaches persist(), which writes the whole map back under the
 * same key. What load() finds decides whether saving is allowed: unreadable_ blocks it for the
 * life of the object, while damaged_ holds text that persist() first tries to copy aside through
 * moveAside().
 */
#include "engine/settings/TextSettings.h"

#include <utility>

namespace engine {

std::optional<std::string> MemoryTextStorage::read(std::string_view key, std::string*)
{
    // Reading from memory cannot fail, so the problem argument is ignored and nullopt only ever
    // means that the key has no value.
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
    // Counts the total as it would be after the write: the value being replaced adds nothing, and
    // key names are not counted. With a capacity of 10 and values a (6 bytes) and b (3 bytes),
    // writing 7 bytes to a makes 7 + 3 = 10 and fits, while 8 bytes are refused.
    std::size_t used = text.size();
    for (const auto& [k, v] : values) used += k == key ? 0 : v.size();
    if (capacity && used > *capacity) {
        if (problem) *problem = "QuotaExceededError: the storage is full";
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
    // Must start empty: a nullopt with no problem text is taken as an absent value, which may be
    // saved over.
    std::string problem;
    const std::optional<std::string> text = storage_->read(key_, &problem);
    if (!text) {
        // A storage that cannot be read is not an empty one: what it holds
        // is left alone.
        unreadable_ = !problem.empty();
        if (unreadable_) {
            reportSettingsProblem("cannot read \"" + key_ + "\" in " + where_ + " (" + shortened(problem) +
                                  "); using the defaults and not saving over it");
        }
        return;
    }
    if (auto parsed = parseSettings(*text, &problem)) {
        values_ = std::move(*parsed);
        return;
    }
    // The raw text stays in memory so that a later flush can retry the copy; once a copy lands,
    // the reset below lets persist() write freely.
    damaged_ = *text;
    damagedProblem_ = shortened(problem);
    if (moveAside()) damaged_.reset();
}

std::string TextSettings::shortened(const std::string& text)
{
    constexpr std::size_t kShown = 200;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

bool TextSettings::moveAside()
{
    constexpr int kMaxKept = 1000;
    std::string problem;
    // Takes the lowest free number: if ".corrupt-1" exists, the copy goes to ".corrupt-2". A key
    // that cannot be read counts as taken, and readProblem is fresh on each pass so that one
    // failed read does not rule out the keys after it.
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
        // Only a taken key moves the search on. A refused write ends it with the reason in
        // problem, which stays empty when all 1000 keys are taken.
        break;
    }
    // Said once: a flush tries again, quietly.
    if (!asideReported_) {
        asideReported_ = true;
        reportSettingsProblem("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + ") and could not be kept aside (" +
               (problem.empty() ? std::string("no free key") : shortened(problem)) +
               "); starting with the defaults and leaving the value as it is while the settings cannot be saved either");
    }
    return false;
}

bool TextSettings::persist(const SettingsMap& values)
{
    if (unreadable_) return false;
    // A damaged value too large to be copied aside gives way to settings
    // that fit: else nothing would ever be saved again.
    if (damaged_ && moveAside()) damaged_.reset();
    std::string problem;
    if (!storage_->write(key_, serializeSettings(values), &problem)) {
        if (damaged_) return false;  // said when it could not be kept aside
        reportSettingsProblem("cannot save \"" + key_ + "\" in " + where_ + " (" + shortened(problem) + "); the stored settings are kept");
        return false;
    }
    if (damaged_) {
        // Reached when the copy failed but the save landed. The damaged text has just been
        // replaced, so it is dropped to keep later flushes from copying it aside.
        damaged_.reset();
        reportSettingsProblem("the damaged \"" + key_ + "\" in " + where_ +
                              " gave way to the game's settings, as it could not be kept aside");
    }
    return true;
}

}  // namespace engine
