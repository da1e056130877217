#pragma once
// The browser's local storage as the settings' text storage: one setItem
// replaces a value whole or not at all.

#include "engine/settings/TextSettings.h"

class LocalStorage final : public engine::TextStorage {
public:
    std::optional<std::string> read(std::string_view key, std::string* problem) override;
    bool write(std::string_view key, std::string_view text, std::string* problem) override;
};
