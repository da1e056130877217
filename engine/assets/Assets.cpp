/*
 * Turns the names the app uses into files in the search folders and reads image sizes from those
 * files. setSearchPaths reads one catalogue a folder, and find walks folders and catalogues by the
 * same index. resolve keeps find's answer, misses included, and imageSize builds on resolve and
 * keeps the size it arrived at. Both turn awaited names away first, so neither stores an answer
 * for them. For a name already asked about, a change on disk shows in resolve and imageSize only
 * after clearCaches, which setSearchPaths also calls.
 */
#include "engine/assets/Assets.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets/ImageFile.h"
#include "engine/assets/ImageHeader.h"
#include "engine/core/Log.h"

namespace engine {

Assets& Assets::instance()
{
    static Assets assets;
    return assets;
}

void Assets::setSearchPaths(std::vector<std::filesystem::path> folders)
{
    folders_ = std::move(folders);
    catalogues_.clear();
    // One entry a folder in the same order, an empty one where there is no usable catalogue,
    // because find indexes both vectors with one counter.
    for (const auto& folder : folders_) catalogues_.push_back(readCatalogue(folder));
    clearCaches();
}

// Drops the answers that depend on the folders and the record of reports, so a name that is still
// missing is reported once more at its next lookup. awaited_ stays as it is, since the host sets
// it separately.
void Assets::clearCaches()
{
    sizes_.clear();
    resolved_.clear();
    missing_.clear();
}

namespace {

constexpr std::size_t kMaxName = 255;

bool plainName(std::string_view name) { return assetNameProblem(name).empty(); }

// A catalogue is a few lines; anything bigger is not one.
constexpr std::uintmax_t kMaxCatalogueBytes = 64u << 10;

// Once a process: the folders are set again at every launch of the game.
void reportCatalogue(const std::filesystem::path& file, const std::string& problem)
{
    static std::set<std::string, std::less<>> reported;
    std::string line = "quizzaro: asset catalogue \"" + file.string() + "\" " + problem;
    if (!reported.insert(line).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

Assets::Catalogue Assets::readCatalogue(const std::filesystem::path& folder)
{
    Catalogue catalogue;
    const std::filesystem::path file = folder / kAssetCatalogue;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return catalogue;  // a folder without one
    // Never opened unless it is a plain file: a FIFO would wait for a writer.
    if (!std::filesystem::is_regular_file(status)) {
        reportCatalogue(file, "is not a plain file; it is left out");
        return catalogue;
    }
    // On failure file_size returns the largest uintmax_t, so the size test is already true; ec
    // then picks the right message.
    if (std::filesystem::file_size(file, ec) > kMaxCatalogueBytes || ec) {
        reportCatalogue(file, ec ? "cannot be read; it is left out" : "is too large for one; it is left out");
        return catalogue;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reportCatalogue(file, "cannot be read; it is left out");
        return catalogue;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string name, stored, more;
        // Splitting at white space also swallows the carriage return of a CRLF line. A third word
        // lands in `more` and rules the line out, so neither name may contain a space.
        words >> name >> stored >> more;
        // Tested before the words are counted, so a remark may have any number of them.
        if (name.empty() || name.front() == '#') continue;
        std::string problem;
        if (stored.empty() || !more.empty()) {
            problem = "names no file to store it as, or more than one";
        } else if (std::string why = assetNameProblem(name); !why.empty()) {
            problem = "the name " + why;
        } else if (std::string whyStored = assetNameProblem(stored); !whyStored.empty()) {
            problem = "the file " + whyStored;
        } else if (catalogue.contains(name)) {
            // The first line for a name stands; later ones are reported and dropped.
            problem = quotedForMessage(name) + " is listed again";
        }
        if (!problem.empty()) {
            reportCatalogue(file, "line " + std::to_string(number) + ": " + problem + "; the line is left out");
            continue;
        }
        catalogue.emplace(std::move(name), std::move(stored));
    }
    return catalogue;
}

std::optional<std::string> Assets::storedAs(std::string_view name) const
{
    for (const Catalogue& catalogue : catalogues_) {
        if (const auto it = catalogue.find(std::string(name)); it != catalogue.end()) return it->second;
    }
    return std::nullopt;
}

std::string Assets::nameOf(std::string_view file) const
{
    // If one catalogue stores two names as the same file, the map's iteration order decides which
    // of them is returned.
    for (const Catalogue& catalogue : catalogues_) {
        for (const auto& [name, stored] : catalogue) {
            if (stored == file) return name;
        }
    }
    return std::string(file);
}

// Returns the end of a sentence, not a whole one, so that readCatalogue can put "the name " or
// "the file " before it. Bytes from 0x80 up pass, which lets UTF-8 names through.
std::string assetNameProblem(std::string_view name)
{
    if (name.empty()) return "is empty";
    if (name.size() > kMaxName) return "is too long";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "contains a control character";
        if (c == '\\' || c == ':') return quotedForMessage(name) + " is a path, not a file name";
    }
    if (name.front() == '/') return quotedForMessage(name) + " is a path, not a file name";
    // Each part between slashes is a real name: no "a//b", "./a", "a/" or
    // "a/../b" ("spark..png" is a plain name).
    for (std::size_t start = 0;;) {
        // For "a//b" the first part is "a" and start becomes 2, where the next slash is found at
        // once and the part is empty. For "a/" start equals the length, which substr allows, and
        // the part is empty again.
        const std::size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == ".") return quotedForMessage(name) + " has an empty or '.' folder part";
        if (part == "..") return quotedForMessage(name) + " contains a '..' part";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

std::optional<std::filesystem::path> Assets::find(std::string_view name) const
{
    if (!plainName(name)) return std::nullopt;
    const std::string key(name);
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const auto stored = catalogues_[i].find(key);
        // In a folder that lists the name, only the stored file is tried: a file there under the
        // listed name itself is passed over, and the search moves to the next folder.
        std::filesystem::path p = folders_[i] / (stored != catalogues_[i].end() ? stored->second : key);
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

void Assets::reportOnce(std::string_view name, std::string_view problem, bool searched)
{
    // Keyed by the name alone, so after one report a different problem with the same name stays
    // silent until clearCaches.
    if (!missing_.insert(std::string(name)).second) return;
    std::string asset = "asset \"" + std::string(name) + "\"";
    if (const auto stored = storedAs(name)) asset += " (stored as \"" + *stored + "\")";
    if (!searched) {
        std::fprintf(stderr, "quizzaro: %s %.*s\n", asset.c_str(), static_cast<int>(problem.size()), problem.data());
        return;
    }
    std::string folders;
    for (const auto& f : folders_) {
        if (!folders.empty()) folders += ", ";
        folders += f.string();
    }
    if (folders.empty()) folders = "no asset folder";
    std::fprintf(stderr, "quizzaro: %s %.*s (searched: %s)\n", asset.c_str(), static_cast<int>(problem.size()),
                 problem.data(), folders.c_str());
}

std::optional<std::filesystem::path> Assets::resolve(std::string_view name)
{
    // Looked up once per name: sounds resolve their file at every play.
    std::string key(name);
    // Comes before the cache, so an awaited name is refused even where an earlier answer is kept.
    if (awaited_.contains(key)) return std::nullopt;
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    auto p = find(name);
    if (!p) reportOnce(name, plainName(name) ? "is missing" : "is not a name inside the asset folder");
    // A miss is stored as an empty optional, which spares the disk at later calls.
    resolved_.emplace(std::move(key), p);
    return p;
}

namespace {
std::optional<Size> pngSize(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::array<unsigned char, kPngHeaderBytes> h{};
    // A file shorter than the header fails this read and yields nothing, leaving imageSize to try
    // its other ways.
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return std::nullopt;
    return pngHeaderSize(h);
}
}  // namespace

Size Assets::imageSize(std::string_view name)
{
    const std::string key(name);
    if (awaited_.contains(key)) return kPlaceholderSize;
    if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
    Size size = kPlaceholderSize;
    if (auto p = resolve(name)) {
        std::string problem;
        std::optional<FileBytes> file;
        if (auto s = pngSize(*p)) {
            size = *s;
        } else if ((file = readImageFile(*p, &problem)) && isJpeg(file->bytes())) {
            // From its headers: a photograph is not decoded twice.
            if (auto header = jpegSize(file->bytes(), &problem)) size = *header;
            else reportOnce(name, "cannot be decoded: " + problem);
        } else {
            // Also reached when readImageFile failed or a PNG's header gave no size; loadImageFile
            // then reads the file afresh and supplies the problem to report.
            if (SDL_Surface* surf = loadImageFile(*p, &problem)) {
                size = Size(static_cast<float>(surf->w), static_cast<float>(surf->h));
                SDL_FreeSurface(surf);
            } else {
                reportOnce(name, "cannot be decoded: " + problem);
            }
        }
    }
    // The placeholder is kept too, so a file that cannot be decoded is tried once and not at every
    // call.
    sizes_.emplace(key, size);
    return size;
}

}  // namespace engine
