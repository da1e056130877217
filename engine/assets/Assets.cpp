/*
 * Turns asset names into files by trying the search folders in order, and remembers the answers so
 * that later lookups skip the disk. resolve() adds a cache and a report to find(), and imageSize()
 * goes through resolve() before it reads the picture. The cached paths, the cached sizes and the
 * names already reported share one life: they are emptied together whenever the folders change. A
 * failed lookup is remembered like a good one, so resolve() sees a file added later only after the
 * caches are cleared.
 */
#include "engine/assets/Assets.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <fstream>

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
    // Cached paths and sizes belong to the old folders and go with them. The reported names go
    // too, so a name still missing is reported again.
    folders_ = std::move(folders);
    clearCaches();
}

void Assets::clearCaches()
{
    sizes_.clear();
    resolved_.clear();
    missing_.clear();
}

namespace {

constexpr std::size_t kMaxName = 255;

bool plainName(std::string_view name) { return assetNameProblem(name).empty(); }

}  // namespace

std::string assetNameProblem(std::string_view name)
{
    if (name.empty()) return "is empty";
    if (name.size() > kMaxName) return "is too long";
    for (char c : name) {
        // Taken as unsigned, or UTF-8 bytes from 0x80 up would be negative where char is signed
        // and pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "contains a control character";
        if (c == '\\' || c == ':') return quotedForMessage(name) + " is a path, not a file name";
    }
    if (name.front() == '/') return quotedForMessage(name) + " is a path, not a file name";
    // Each part between slashes is a real name: no "a//b", "./a", "a/" or
    // "a/../b" ("spark..png" is a plain name).
    for (std::size_t start = 0;;) {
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
    for (const auto& folder : folders_) {
        std::filesystem::path p = folder / std::string(name);
        std::error_code ec;
        // With an error_code, a folder that cannot be read counts as no match instead of throwing.
        // The first folder that has the file wins.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

void Assets::reportOnce(std::string_view name, std::string_view problem, bool searched)
{
    // The name alone is the key, so a second, different problem with the same asset stays silent.
    if (!missing_.insert(std::string(name)).second) return;
    if (!searched) {
        std::fprintf(stderr, "quizzaro: asset \"%.*s\" %.*s\n", static_cast<int>(name.size()), name.data(),
                     static_cast<int>(problem.size()), problem.data());
        return;
    }
    std::string folders;
    for (const auto& f : folders_) {
        if (!folders.empty()) folders += ", ";
        folders += f.string();
    }
    if (folders.empty()) folders = "no asset folder";
    std::fprintf(stderr, "quizzaro: asset \"%.*s\" %.*s (searched: %s)\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(problem.size()), problem.data(), folders.c_str());
}

std::optional<std::filesystem::path> Assets::resolve(std::string_view name)
{
    // Looked up once per name: sounds resolve their file at every play.
    std::string key(name);
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    auto p = find(name);
    if (!p) reportOnce(name, plainName(name) ? "is missing" : "is not a name inside the asset folder");
    resolved_.emplace(std::move(key), p);
    return p;
}

namespace {
std::optional<Size> pngSize(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::array<unsigned char, kPngHeaderBytes> h{};
    // A file shorter than the header fails here, and imageSize() then tries the full decode.
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return std::nullopt;
    return pngHeaderSize(h);
}
}  // namespace

Size Assets::imageSize(std::string_view name)
{
    const std::string key(name);
    if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
    // Kept when the name does not resolve or the image does not decode, and cached as well, so a
    // bad file is not decoded again at the next call.
    Size size = kPlaceholderSize;
    if (auto p = resolve(name)) {
        if (auto s = pngSize(*p)) {
            size = *s;
        } else {
            std::string problem;
            if (SDL_Surface* surf = loadImageFile(*p, &problem)) {
                size = Size(static_cast<float>(surf->w), static_cast<float>(surf->h));
                SDL_FreeSurface(surf);
            } else {
                reportOnce(name, "cannot be decoded: " + problem);
            }
        }
    }
    sizes_.emplace(key, size);
    return size;
}

}  // namespace engine
