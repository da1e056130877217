#pragma once
// Persistent key-value settings: bool, int and short text values by string key. The game
// writes through `settings()`; a host decides where the values live by
// installing a store with `setSettings()` (a JSON file on the desktop, memory
// in tests and headless runs). Stores are used from the game thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using SettingValue = std::variant<bool, int, std::string>;
using SettingsMap = std::map<std::string, SettingValue, std::less<>>;

class SettingsStore {
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    virtual ~SettingsStore() = default;

    // A missing key, or a key holding the other type, reads as the fallback.
    [[nodiscard]] bool getBool(std::string_view key, bool fallback = false) const;
    [[nodiscard]] int getInt(std::string_view key, int fallback = 0) const;
    // The text a key holds; nothing when it is missing or holds another type.
    [[nodiscard]] std::optional<std::string> getString(std::string_view key) const;
    // A write replaces whatever the key held, of either type.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void setValue(std::string_view key, SettingValue value);
    // Makes every value written so far durable (file backend); reports it to the trace.
    void flush();
    [[nodiscard]] const SettingsMap& entries() const;

protected:
    // Backend hook called by flush(); returns false when writing failed (the
    // message has been written to standard error; the old file stays intact).
    virtual bool persist(const SettingsMap& values) = 0;
    SettingsMap values_;
};

// In memory only: tests and the default headless run.
class MemorySettings final : public SettingsStore {
protected:
    bool persist(const SettingsMap& values) override;
};

// A JSON file, e.g. {"DayChange": 23, "VideoAdshow_0": true}. Loading never
// fails: a missing file is an empty store, and a damaged one is moved aside to
// `<file>.corrupt-<N>` (kept for a person to look at) before starting empty.
// Flushing replaces the file atomically, so a crash or power loss leaves either
// the old or the new contents, never a mix. A path with a name too long for
// that (a file name over 238 bytes, a folder's over 255) is refused with a
// message: the store then keeps its values in memory only.
class FileSettings final : public SettingsStore {
public:
    explicit FileSettings(std::filesystem::path file);

    [[nodiscard]] const std::filesystem::path& path() const;

    // $XDG_DATA_HOME/quizzaro/settings.json, or ~/.local/share/quizzaro/settings.json
    // when XDG_DATA_HOME is unset or empty or not absolute.
    static std::filesystem::path defaultPath();

protected:
    bool persist(const SettingsMap& values) override;

private:
    void load();
    // Renames the damaged file aside; false (and a message) when that failed.
    bool moveAside(const std::string& problem);

    std::filesystem::path path_;
    // A damaged file that could not be moved aside is still at path_; flushing
    // must not replace it until it has been.
    bool corruptInPlace_ = false;
    std::string corruptProblem_;
    // Why path_ cannot be used at all (a name too long); empty when it can.
    std::string nameProblem_;
};

// Parses the file format; nullopt (and a message in *error) for anything that is not a JSON
// object whose values are all booleans, integers in int range or strings.
std::optional<SettingsMap> parseSettings(std::string_view bytes, std::string* error = nullptr);
// The file format: a JSON object, one key a line, keys in byte order.
std::string serializeSettings(const SettingsMap& values);

// One line on standard error, "settings: " and the message with its control
// characters escaped: a file name or a parser's message cannot split the line.
void reportSettingsProblem(const std::string& message);

// The process-wide store the game uses; a MemorySettings until a host installs another.
SettingsStore& settings();
// Installs the process-wide store; null puts back an empty MemorySettings.
void setSettings(std::unique_ptr<SettingsStore> store);

}  // namespace engine
