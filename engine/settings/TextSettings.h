#pragma once
// Settings kept as one text value in a key-value storage whose single write
// replaces a value whole or not at all: a browser's local storage. The text
// is the settings file's format, so a stored value reads the same anywhere.
//
// Loading never fails: no value is an empty store; a damaged value is
// reported on standard error, copied aside under "<key>.corrupt-<N>" (kept for
// a person to look at, never overwritten) and the defaults are used. Until
// the copy is made, the damaged value is not replaced either, unless the copy
// cannot land while the settings can (a value too big for the storage to
// hold twice): the settings then replace it, said once. A storage that cannot
// be read is never written over.
//
// Other writers may share the value (a second tab of the game): what they
// changed since this store last read or wrote it is taken in before each
// save, and on `refresh()` (a host calls it when it hears of such a write),
// so that a save never undoes another writer's change. Keys this store
// changed and has not saved since stay as this store set them.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/settings/SettingsStore.h"

namespace engine {

class TextStorage {
public:
    virtual ~TextStorage() = default;
    // The value under `key`, nothing when there is none (or the storage
    // cannot be read: `problem` then says why).
    virtual std::optional<std::string> read(std::string_view key, std::string* problem) = 0;
    // Replaces the value under `key` whole; false (and why) when it did not land.
    virtual bool write(std::string_view key, std::string_view text, std::string* problem) = 0;
};

// A storage in memory, for tests.
class MemoryTextStorage final : public TextStorage {
public:
    std::map<std::string, std::string, std::less<>> values;
    // Writes refused from now on, with this reason (tests of a full storage).
    std::optional<std::string> refuseWrites;
    // The most bytes all values may take together, as a browser's quota.
    std::optional<std::size_t> capacity;

    std::optional<std::string> read(std::string_view key, std::string* problem) override;
    bool write(std::string_view key, std::string_view text, std::string* problem) override;
};

class TextSettings final : public SettingsStore {
public:
    // `where` names the storage in messages ("the browser's local storage").
    TextSettings(std::shared_ptr<TextStorage> storage, std::string key, std::string where);

    // The key a damaged value was kept under; empty when none was.
    [[nodiscard]] const std::string& keptAside() const { return keptAside_; }

    // Takes in what another writer changed in the stored value since this
    // store last read or wrote it; a damaged value is kept aside, as at
    // loading, while this store's values stay.
    void refresh();

protected:
    bool persist(const SettingsMap& values) override;

private:
    void load();
    // Copies the damaged value aside; `then` says what the game goes on with.
    bool moveAside(std::string_view then);
    // A damaged value met (at loading or later): kept aside once.
    void damagedFound(const std::string& text, const std::string& problem, std::string_view then);
    // The stored settings are `now`: what changed from stored_ to them comes in.
    void takeIn(const SettingsMap& now);
    // Outside text (a storage's reason, a parser's message) cut short.
    static std::string shortened(const std::string& text);

    std::shared_ptr<TextStorage> storage_;
    std::string key_;
    std::string where_;
    std::string keptAside_;
    // The values as this store last read them from the storage or wrote them
    // there: another writer's changes are told from it.
    SettingsMap stored_;
    // The damaged value last met (its hash): it is kept aside once.
    std::optional<std::size_t> damagedSeen_;
    // The damaged value still only under key_: it must not be replaced until
    // it has been copied aside.
    std::optional<std::string> damaged_;
    std::string damagedProblem_;
    std::string damagedThen_;
    bool asideReported_ = false;
    bool unreadable_ = false;
};

}  // namespace engine
