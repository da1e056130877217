#pragma once
// An asset package: plain files in a tar archive (POSIX ustar, as Python's
// tarfile writes it), which a host fetches apart from the rest of the assets
// (the page's second language) and unpacks into a folder of its own.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The most files a package may hold.
inline constexpr std::size_t kMaxPackageFiles = 1024;

// Writes the package's files into `folder` (made afresh: a folder there
// before is replaced once the whole package is written, so that a damaged
// package changes nothing). Each member must be a plain file whose name
// assetNameProblem accepts, without folders. Their names in package order
// go to *names. False with *problem set when the bytes are not such a
// package (cut short, a header's checksum wrong, another kind of member) or
// the folder cannot be written.
bool unpackAssetPackage(std::span<const unsigned char> bytes, const std::filesystem::path& folder,
                        std::vector<std::string>* names, std::string* problem);

}  // namespace engine
