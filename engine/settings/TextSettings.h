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

protected:
    bool persist(const SettingsMap& values) override;

private:
    void load();
    bool moveAside();
    // Outside text (a storage's reason, a parser's message) cut short.
    static std::string shortened(const std::string& text);

    std::shared_ptr<TextStorage> storage_;
    std::string key_;
    std::string where_;
    std::string keptAside_;
    // The damaged value still only under key_: it must not be replaced until
    // it has been copied aside.
    std::optional<std::string> damaged_;
    std::string damagedProblem_;
    bool asideReported_ = false;
    bool unreadable_ = false;
};

}  // namespace engine
