#pragma once
// Finds the app's asset files by name in the asset folders, reads image
// sizes, and reports each missing file once.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Why `name` cannot name a file inside the asset folders, or empty when it
// can: a file name, or folders and a file name joined by '/'
// ("particles/spark.png"). Absolute paths, drives, backslashes, empty, "."
// or ".." parts and control characters are refused.
std::string assetNameProblem(std::string_view name);

class Assets {
public:
    static Assets& instance();

    void setSearchPaths(std::vector<std::filesystem::path> folders);
    [[nodiscard]] const std::vector<std::filesystem::path>& searchPaths() const { return folders_; }

    // The file's path, or nothing (reported on standard error the first time).
    // Names are those assetNameProblem accepts; any other is refused.
    std::optional<std::filesystem::path> resolve(std::string_view name);
    // The same without a report.
    [[nodiscard]] std::optional<std::filesystem::path> find(std::string_view name) const;

    // Image size from the file (PNG header, or a full decode for other
    // formats); a missing or unreadable image has the placeholder's size.
    Size imageSize(std::string_view name);
    static constexpr Size kPlaceholderSize{64, 64};

    // Names reported missing so far (tests, and the once-only rule).
    [[nodiscard]] const std::unordered_set<std::string>& reportedMissing() const { return missing_; }
    // Reports a problem with the asset `name`, the first time only;
    // `searched` adds the asset folders to the message.
    void reportOnce(std::string_view name, std::string_view problem, bool searched = true);
    void clearCaches();

private:
    std::vector<std::filesystem::path> folders_;
    std::unordered_map<std::string, Size> sizes_;
    std::unordered_map<std::string, std::optional<std::filesystem::path>> resolved_;
    std::unordered_set<std::string> missing_;
};

}  // namespace engine
