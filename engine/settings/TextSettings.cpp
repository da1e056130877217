/*
 * Keeps settings as one JSON text under a single key of a text storage that others may write to as
 * well. The constructor loads it; a flush reaches persist(), which first merges in what the
 * storage holds now and then writes the whole map back. stored_ is the content last seen in or
 * written to the storage, and the merge uses it as its base. Damaged text is copied to a numbered
 * key beside the original, and damaged_ holds it while that copy is still owed. If the first read
 * failed, refreshing and saving do nothing.
 */
#include "engine/settings/TextSettings.h"

#include <functional>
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
    std::size_t used = text.size();
    // The key's old text is left out of the sum because this write replaces it: with a capacity of
    // 10, 8 bytes here and 4 elsewhere, a new text of 6 fits exactly (6 + 4).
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
        stored_ = values_;
        return;
    }
    damagedFound(*text, problem, "starting with the defaults");
}

void TextSettings::damagedFound(const std::string& text, const std::string& problem, std::string_view then)
{
    // Keeping a copy aside leaves the damaged text under key_, so its hash lets refresh() pass
    // over it instead of copying and reporting it again.
    damagedSeen_ = std::hash<std::string>{}(text);
    damaged_ = text;
    damagedProblem_ = shortened(problem);
    damagedThen_ = then;
    if (moveAside(then)) damaged_.reset();
}

void TextSettings::refresh()
{
    if (unreadable_) return;
    std::string problem;
    const std::optional<std::string> text = storage_->read(key_, &problem);
    if (!text) {
        if (!problem.empty()) return;  // nothing known: nothing changes
        damaged_.reset();  // gone: there is nothing left to keep aside
        // Merging an empty map drops the keys unchanged here since stored_; those set here stay.
        takeIn({});
        return;
    }
    if (damagedSeen_ && *damagedSeen_ == std::hash<std::string>{}(*text)) return;
    if (auto parsed = parseSettings(*text, &problem)) {
        damaged_.reset();  // replaced there: there is nothing left to keep aside
        takeIn(*parsed);
        return;
    }
    damagedFound(*text, problem, "keeping the game's settings");
}

// Three-way merge of the storage's content into values_, with stored_ as the common base. With 1
// in stored_ and 2 in now, a values_ still at 1 becomes 2, but one set to 3 here stays 3. A key
// removed there is erased here under the same condition.
void TextSettings::takeIn(const SettingsMap& now)
{
    const auto at = [](const SettingsMap& map, const std::string& key) -> const SettingValue* {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const auto same = [](const SettingValue* a, const SettingValue* b) {
        return a == nullptr || b == nullptr ? a == b : *a == *b;
    };
    // Only the keys of this map are used. A key found in neither map exists only in values_, so it
    // is not visited and stays.
    SettingsMap keys = stored_;
    keys.insert(now.begin(), now.end());
    for (const auto& entry : keys) {
        const std::string& key = entry.first;
        const SettingValue* before = at(stored_, key);
        const SettingValue* after = at(now, key);
        // Unchanged there, or changed here since: this store's value stays.
        if (same(before, after) || !same(at(values_, key), before)) continue;
        if (after != nullptr) values_.insert_or_assign(key, *after);
        else values_.erase(key);
    }
    stored_ = now;
}

std::string TextSettings::shortened(const std::string& text)
{
    constexpr std::size_t kShown = 200;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

bool TextSettings::moveAside(std::string_view then)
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
                   "\" and " + std::string(then));
            return true;
        }
        // A refused write ends the search, so later numbers are not tried; running out of free
        // keys leaves problem empty, which the message below reports as such.
        break;
    }
    // Said once: a flush tries again, quietly.
    if (!asideReported_) {
        asideReported_ = true;
        reportSettingsProblem("\"" + key_ + "\" in " + where_ + " is damaged (" + damagedProblem_ + ") and could not be kept aside (" +
               (problem.empty() ? std::string("no free key") : shortened(problem)) + "); " + std::string(then) +
               " and leaving the value as it is while the settings cannot be saved either");
    }
    return false;
}

bool TextSettings::persist(const SettingsMap& values)
{
    if (unreadable_) return false;
    // What another writer saved meanwhile is not undone (values is values_,
    // which this takes it into).
    refresh();
    // A damaged value too large to be copied aside gives way to settings
    // that fit: else nothing would ever be saved again.
    if (damaged_ && moveAside(damagedThen_)) damaged_.reset();
    std::string problem;
    if (!storage_->write(key_, serializeSettings(values), &problem)) {
        if (damaged_) return false;  // said when it could not be kept aside
        reportSettingsProblem("cannot save \"" + key_ + "\" in " + where_ + " (" + shortened(problem) + "); the stored settings are kept");
        return false;
    }
    // The base for the next merge moves only after a successful write, so after a failed one the
    // unsaved values still count as changed here.
    stored_ = values;
    if (damaged_) {
        damaged_.reset();
        reportSettingsProblem("the damaged \"" + key_ + "\" in " + where_ +
                              " gave way to the game's settings, as it could not be kept aside");
    }
    return true;
}

}  // namespace engine
