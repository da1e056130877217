#pragma once
// The browser's local storage as the settings' text storage: one setItem
// replaces a value whole or not at all. Other tabs of the game share it.

#include "engine/settings/TextSettings.h"

class LocalStorage final : public engine::TextStorage {
public:
    std::optional<std::string> read(std::string_view key, std::string* problem) override;
    bool write(std::string_view key, std::string_view text, std::string* problem) override;
};

// From now on a write of `key` by another tab (the browser's storage event)
// is taken into the game's settings (TextSettings::refresh).
void watchOtherTabs(const char* key);
