#pragma once
// What both hosts set up before launch: a fresh engine, asset folders, the
// settings store, the Java stand-in, the random source and the date.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/System.h"
#include "engine/settings/SettingsStore.h"

class StandInJava;

struct SessionConfig {
    std::vector<std::string> assetFolders;
    std::string settingsFile;  // empty: in memory
    // A host's own settings store (the browser's), used instead of the file.
    std::function<std::unique_ptr<engine::SettingsStore>()> makeSettings;
    std::vector<std::uint32_t> arc4random;
    std::optional<engine::LocalDate> date;
    bool quiet = false;
    // The language of every launch, whatever is stored ("en" or "hi"); nothing: the game decides.
    std::optional<std::string> language;
};

// Resets the engine and the game's process-wide state as at a new start,
// installs the services, loads the library and runs launch.
void startSession(const SessionConfig& config, std::unique_ptr<StandInJava> java);
// Tears the engine down again.
void endSession();

// The asset folder: the installed one relative to the program, or, for the
// program in its build folder, the source tree's. When there is none, says so
// on standard error (once a process).
std::vector<std::string> defaultAssetFolders();
// The running program's folder: through `selfLink` (a link to the program),
// else SDL's idea of it; empty when neither knows.
std::filesystem::path programFolder(const char* selfLink = "/proc/self/exe");
// The asset folders of a program in `programDir` (empty: unknown); none, and
// the line to report in *missing, when it has none.
std::vector<std::string> assetFoldersFor(const std::filesystem::path& programDir, std::string* missing);
