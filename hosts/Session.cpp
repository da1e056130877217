/*
 * Starts and ends one run of the engine for a host, and works out where the program's assets lie.
 * defaultAssetFolders() asks programFolder() for the executable's folder and hands it to
 * assetFoldersFor(), which tries the installed layout first and the build tree second.
 * startSession() clears the process-wide state, installs the services the game will ask for and
 * then launches it; endSession() shuts down the director and then the game.
 */
#include "hosts/Session.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/settings/SettingsStore.h"
#include "engine/text/Fonts.h"
#include "game/frame/AppDelegate.h"
#include "game/frame/GameState.h"
#include "game/frame/Language.h"
#include "hosts/StandInJava.h"

std::filesystem::path programFolder(const char* selfLink)
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(selfLink, ec);
    if (!ec && exe.is_absolute()) return exe.parent_path();
    // No /proc (a container without it, another Unix): SDL knows other ways.
    std::string base;
    // SDL hands over the string, so it is copied and freed here. It ends in a separator, which the
    // loop below strips, though a lone '/' stays.
    if (char* sdl = SDL_GetBasePath()) {
        base = sdl;
        SDL_free(sdl);
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

std::vector<std::string> assetFoldersFor(const std::filesystem::path& programDir, std::string* missing)
{
    std::error_code ec;
    std::string where = "beside the program (its folder is unknown)";
    if (!programDir.empty()) {
        // An installed program keeps its assets at a fixed place relative to
        // itself, whatever the prefix or staging folder it was installed into.
        const auto installed = (programDir / QUIZZARO_ASSETS_FROM_PROGRAM).lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return {installed.string()};
        // Only programs in the build tree they were built in (the game, the
        // tests, the benchmarks) play from the source tree's assets; a copy
        // anywhere else never reads the build machine's files.
        const auto buildTree = std::filesystem::weakly_canonical(QUIZZARO_BUILD_TREE, ec);
        // The comparison goes by whole path components: with a build tree of /src/build,
        // /src/build/tests matches and /src/build2 does not. The four-iterator form also stops at
        // the end of a shorter programDir.
        if (!ec && !buildTree.empty() &&
            std::mismatch(buildTree.begin(), buildTree.end(), programDir.begin(), programDir.end()).first ==
                buildTree.end()) {
            return {QUIZZARO_SOURCE_ASSETS};
        }
        where = "at '" + installed.string() + "'";
    }
    if (missing != nullptr) {
        *missing = "quizzaro: no asset folder " + where +
                   "; the game goes on without images, sounds and fonts (--assets DIR names another)";
    }
    return {};
}

std::vector<std::string> defaultAssetFolders()
{
    std::string missing;
    auto folders = assetFoldersFor(programFolder(), &missing);
    static bool reported = false;
    if (!missing.empty() && !reported) {
        reported = true;
        std::fprintf(stderr, "%s\n", missing.c_str());
    }
    return folders;
}

void startSession(const SessionConfig& config, std::unique_ptr<StandInJava> java)
{
    engine::Director::reset();
    resetGameState();
    setLanguageOverride(config.language ? languageFromTag(*config.language) : std::nullopt);
    engine::setLogQuiet(config.quiet);
    std::vector<std::filesystem::path> folders(config.assetFolders.begin(), config.assetFolders.end());
    engine::Assets::instance().setSearchPaths(std::move(folders));
    engine::Fonts::instance().clear();
    if (config.makeSettings) engine::setSettings(config.makeSettings());
    else if (config.settingsFile.empty()) engine::setSettings(std::make_unique<engine::MemorySettings>());
    else engine::setSettings(std::make_unique<engine::FileSettings>(config.settingsFile));
    engine::setJava(std::move(java));
    if (config.arc4random.empty()) {
        engine::setRandomSource(nullptr);
    } else {
        auto values = config.arc4random;
        // The closure owns the values and its position, so it does not depend on config staying
        // alive. It repeats them in a ring: {5, 7} gives 5, 7, 5 and so on. The empty list was
        // dealt with above, so the modulo cannot divide by zero.
        engine::setRandomSource([values, i = std::size_t{0}]() mutable {
            const std::uint32_t v = values[i];
            i = (i + 1) % values.size();
            return v;
        });
    }
    engine::setLocalDate(config.date);

    // Launch comes last because the game may read settings, assets, language or the date as it
    // starts.
    quizzaro_app_init();
    engine::Application::instance()->applicationDidFinishLaunching();
}

void endSession()
{
    engine::Director::shutdown();
    quizzaro_app_shutdown();
}
