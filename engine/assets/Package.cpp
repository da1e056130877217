/*
 * Unpacks a ustar archive held in memory into one flat folder. A first pass walks the archive's
 * blocks, checks each header and collects the members as views into the caller's bytes, so the
 * disk is untouched until the whole archive has passed. A second pass writes the members to a
 * sibling folder, which then takes the place of the old one. Refusals go through fail, which
 * stores the reason and yields the false result in one expression.
 */
#include "engine/assets/Package.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr std::size_t kBlock = 512;

bool fail(std::string* problem, std::string why)
{
    if (problem) *problem = std::move(why);
    return false;
}

// A NUL-terminated field of a header (or its whole width).
std::string_view field(const unsigned char* header, std::size_t at, std::size_t width)
{
    const auto* begin = reinterpret_cast<const char*>(header + at);
    return {begin, static_cast<std::size_t>(std::find(begin, begin + width, '\0') - begin)};
}

// An octal number field (digits, then NUL or spaces).
std::optional<std::uint64_t> octal(const unsigned char* header, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    std::size_t i = 0;
    while (i < width && header[at + i] == ' ') ++i;
    const std::size_t first = i;
    for (; i < width && header[at + i] >= '0' && header[at + i] <= '7'; ++i) {
        // One more digit would push bits off the top. The widths read below, 8 and 12, stay far
        // under this: twelve octal digits hold at most 36 bits.
        if (value > (UINT64_MAX >> 3)) return std::nullopt;
        value = value * 8 + static_cast<std::uint64_t>(header[at + i] - '0');
    }
    if (i == first) return std::nullopt;
    for (; i < width; ++i) {
        if (header[at + i] != '\0' && header[at + i] != ' ') return std::nullopt;
    }
    return value;
}

bool zeroBlock(const unsigned char* block) { return std::all_of(block, block + kBlock, [](unsigned char c) { return c == 0; }); }

// The header's checksum: its bytes summed with the checksum field as spaces.
bool checksumRight(const unsigned char* header)
{
    const std::optional<std::uint64_t> stored = octal(header, 148, 8);
    std::uint64_t sum = 0;
    // The eight checksum bytes count as spaces, 8 x 32 = 256 in all, whatever they hold, because
    // the sum cannot include itself.
    for (std::size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
    return stored && *stored == sum;
}

bool writeFile(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a failure of the buffered bytes show here; a file that did not open has
    // already failed the stream.
    return static_cast<bool>(out.flush());
}

}  // namespace

bool unpackAssetPackage(std::span<const unsigned char> bytes, const std::filesystem::path& folder,
                        std::vector<std::string>* names, std::string* problem)
{
    namespace fs = std::filesystem;
    // Read and checked whole before anything is written.
    struct Member {
        std::string name;
        // A view into the package, not a copy, so the package bytes must outlive the writing
        // below.
        std::span<const unsigned char> data;
    };
    std::vector<Member> members;
    std::size_t at = 0;
    for (;;) {
        // The position never passes the end, as each step forward is checked first, so the
        // subtraction cannot wrap. An archive with no closing zero block is refused here.
        if (bytes.size() - at < kBlock) return fail(problem, "the package is cut short");
        const unsigned char* header = bytes.data() + at;
        if (zeroBlock(header)) break;  // the end
        const std::string where = "member " + std::to_string(members.size() + 1) + " of the package";
        if (!checksumRight(header)) return fail(problem, where + " has a damaged header (its checksum is wrong)");
        if (field(header, 257, 6).substr(0, 5) != "ustar") return fail(problem, where + " is not in the ustar format");
        const char type = static_cast<char>(header[156]);
        if (type != '0' && type != '\0') return fail(problem, where + " is not a plain file");
        std::string name(field(header, 345, 155));
        // A ustar path may be split into a prefix and a name. Joining them with a slash makes any
        // member with a prefix fail the folder test below.
        name += (name.empty() ? "" : "/") + std::string(field(header, 0, 100));
        if (std::string why = assetNameProblem(name); !why.empty() || name.find('/') != std::string::npos) {
            return fail(problem, where + "'s name " + (why.empty() ? quotedForMessage(name) + " is in a folder" : why));
        }
        if (std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.name == name; })) {
            return fail(problem, where + " is " + quotedForMessage(name) + " again");
        }
        if (members.size() == kMaxPackageFiles) return fail(problem, "the package holds more than " + std::to_string(kMaxPackageFiles) + " files");
        const std::optional<std::uint64_t> size = octal(header, 124, 12);
        if (!size) return fail(problem, where + " has a damaged header (its size)");
        at += kBlock;
        // Data fills whole blocks: 513 bytes take (513 + 511) / 512 * 512 = 1024, and an empty
        // file takes none.
        const std::uint64_t padded = (*size + kBlock - 1) / kBlock * kBlock;
        if (padded > bytes.size() - at) return fail(problem, "the package is cut short (in " + quotedForMessage(name) + ")");
        members.push_back({std::move(name), bytes.subspan(at, static_cast<std::size_t>(*size))});
        at += static_cast<std::size_t>(padded);
    }

    // Written beside the folder, then put in its place.
    fs::path part = folder;
    // Appends to the last path component, so "lang" becomes "lang.part" beside it and the rename
    // stays within one parent folder.
    part += ".part";
    std::error_code ec;
    fs::remove_all(part, ec);
    // A false result without an error code means the folder already exists, so leftovers that
    // could not be removed also stop the unpacking.
    if (!fs::create_directories(part, ec) || ec) return fail(problem, "cannot make " + part.string() + " (" + ec.message() + ")");
    for (const Member& m : members) {
        if (!writeFile(part / m.name, m.data)) {
            fs::remove_all(part, ec);
            return fail(problem, "cannot write " + (part / m.name).string());
        }
    }
    // The old folder goes first because a rename does not replace a folder that has files in it.
    fs::remove_all(folder, ec);
    fs::rename(part, folder, ec);
    if (ec) {
        fs::remove_all(part, ec);
        return fail(problem, "cannot put the package in " + folder.string());
    }
    if (names) {
        names->clear();
        for (const Member& m : members) names->push_back(m.name);
    }
    return true;
}

}  // namespace engine
