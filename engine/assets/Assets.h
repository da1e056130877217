#pragma once
// Finds the app's asset files by name in the asset folders, reads image
// sizes, and reports each missing file once.
//
// An asset folder may hold a catalogue, "catalogue.txt", of assets stored
// under another file name than the one the app gives them: a line
// "PA_Bg.png PA_Bg.jpg" says that the picture the app names "PA_Bg.png" is
// the file "PA_Bg.jpg" of that folder (a photograph kept as a JPEG). The app
// goes on naming it as before; only the folder knows. Blank lines and lines
// that start with '#' say nothing.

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

// The catalogue's file name in an asset folder.
inline constexpr const char* kAssetCatalogue = "catalogue.txt";

class Assets {
public:
    static Assets& instance();

    // The folders, searched in this order, and their catalogues (read now;
    // a line that cannot be read is reported and left out).
    void setSearchPaths(std::vector<std::filesystem::path> folders);
    [[nodiscard]] const std::vector<std::filesystem::path>& searchPaths() const { return folders_; }

    // The file's path, or nothing (reported on standard error the first time).
    // Names are those assetNameProblem accepts; any other is refused.
    std::optional<std::filesystem::path> resolve(std::string_view name);
    // The same without a report.
    [[nodiscard]] std::optional<std::filesystem::path> find(std::string_view name) const;
    // The file the first catalogue that lists `name` stores it as, or nothing.
    [[nodiscard]] std::optional<std::string> storedAs(std::string_view name) const;
    // The name the app gives the file `file` of an asset folder: the one a
    // catalogue stores as that file, else the file's own name.
    [[nodiscard]] std::string nameOf(std::string_view file) const;

    // Image size from the file (PNG header, or a full decode for other
    // formats); a missing or unreadable image has the placeholder's size.
    Size imageSize(std::string_view name);
    static constexpr Size kPlaceholderSize{64, 64};

    // Names a host brings later (an asset package still on its way): until
    // then they are not found, without a report and without the answer
    // being kept, so that asking again after their arrival finds them. The
    // host sets the folder that holds them (setSearchPaths) and an empty
    // set once they are there, then refreshes what the scene made of them
    // (Node::assetsChanged).
    void setAwaited(std::unordered_set<std::string> names) { awaited_ = std::move(names); }
    [[nodiscard]] bool awaited(std::string_view name) const { return awaited_.contains(std::string(name)); }

    // Names reported missing so far (tests, and the once-only rule).
    [[nodiscard]] const std::unordered_set<std::string>& reportedMissing() const { return missing_; }
    // Reports a problem with the asset `name`, the first time only, with the
    // file a catalogue stores it as; `searched` adds the asset folders.
    void reportOnce(std::string_view name, std::string_view problem, bool searched = true);
    void clearCaches();

private:
    using Catalogue = std::unordered_map<std::string, std::string>;
    static Catalogue readCatalogue(const std::filesystem::path& folder);

    std::vector<std::filesystem::path> folders_;
    std::vector<Catalogue> catalogues_;  // one a folder
    std::unordered_map<std::string, Size> sizes_;
    std::unordered_map<std::string, std::optional<std::filesystem::path>> resolved_;
    std::unordered_set<std::string> missing_;
    std::unordered_set<std::string> awaited_;
};

}  // namespace engine
