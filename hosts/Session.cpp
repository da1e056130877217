#include "hosts/Session.h"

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
#include "hosts/StandInJava.h"

std::vector<std::string> defaultAssetFolders()
{
    std::vector<std::string> out;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "quizzaro";
        if (std::filesystem::is_directory(installed, ec)) out.push_back(installed.string());
    }
    if (std::filesystem::is_directory(QUIZZARO_SOURCE_ASSETS, ec)) out.emplace_back(QUIZZARO_SOURCE_ASSETS);
    if (std::filesystem::is_directory(QUIZZARO_INSTALL_ASSETS, ec)) out.emplace_back(QUIZZARO_INSTALL_ASSETS);
    return out;
}

void startSession(const SessionConfig& config, std::unique_ptr<StandInJava> java)
{
    engine::Director::reset();
    resetGameState();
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
        engine::setRandomSource([values, i = std::size_t{0}]() mutable {
            const std::uint32_t v = values[i];
            i = (i + 1) % values.size();
            return v;
        });
    }
    engine::setLocalDate(config.date);

    quizzaro_app_init();
    engine::Application::instance()->applicationDidFinishLaunching();
}

void endSession()
{
    engine::Director::shutdown();
    quizzaro_app_shutdown();
}
