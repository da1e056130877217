#include "engine/settings/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Outside text in a message is cut to a short excerpt: a damaged value can
// hold megabytes in one key or one number.
constexpr std::size_t kExcerpt = 40;
std::string excerpt(std::string_view text)
{
    if (text.size() <= kExcerpt) return std::string(text);
    return std::string(text.substr(0, kExcerpt)) + "...";
}
// The parser's message quotes the token it stopped at ("last read: '...'").
std::string parserMessage(std::string message)
{
    constexpr std::string_view kLastRead = "last read: '";
    const std::size_t at = message.find(kLastRead);
    if (at == std::string::npos) return message.size() <= 4 * kExcerpt ? message : excerpt(message);
    const std::size_t from = at + kLastRead.size();
    const std::size_t end = message.rfind('\'');
    const std::string_view token = std::string_view(message).substr(from, end > from ? end - from : std::string::npos);
    return message.substr(0, from) + excerpt(token) + "'";
}

// Builds the map straight from the parser's events, so that anything other than
// a flat object of booleans, ints and strings stops the parse at the first wrong token.
class SettingsReader final : public nlohmann::json_sax<json> {
public:
    SettingsMap values;
    std::string error;

    bool null() override { return wrongValue("null"); }
    bool boolean(bool value) override
    {
        if (!inObject_) return notAnObject("a boolean");
        values.insert_or_assign(std::move(key_), SettingValue(value));
        return true;
    }
    bool number_integer(number_integer_t value) override
    {
        if (!inObject_) return notAnObject("a number");
        if (value < INT_MIN || value > INT_MAX) return outOfRange();
        values.insert_or_assign(std::move(key_), SettingValue(static_cast<int>(value)));
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (!inObject_) return notAnObject("a number");
        if (value > static_cast<number_unsigned_t>(INT_MAX)) return outOfRange();
        values.insert_or_assign(std::move(key_), SettingValue(static_cast<int>(value)));
        return true;
    }
    bool number_float(number_float_t, const string_t& text) override
    {
        // The parser hands over integers too large for 64 bits as floats.
        if (text.find_first_of(".eE") == std::string::npos) return inObject_ ? outOfRange() : notAnObject("a number");
        return wrongValue("a non-integer number");
    }
    bool string(string_t& value) override
    {
        if (!inObject_) return notAnObject("a string");
        values.insert_or_assign(std::move(key_), SettingValue(std::move(value)));
        return true;
    }
    bool binary(binary_t&) override { return wrongValue("binary data"); }
    bool start_object(std::size_t) override
    {
        if (inObject_) return wrongValue("an object");
        inObject_ = true;
        return true;
    }
    bool key(string_t& name) override
    {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override
    {
        inObject_ = false;
        return true;
    }
    bool start_array(std::size_t) override { return wrongValue("an array"); }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& problem) override
    {
        error = parserMessage(problem.what());
        return false;
    }

private:
    bool notAnObject(const char* what)
    {
        error = std::string("not a JSON object but ") + what;
        return false;
    }
    bool wrongValue(const char* what)
    {
        if (!inObject_) return notAnObject(what);
        error = "the value of \"" + excerpt(key_) + "\" is " + what + ", not a boolean, an integer or a string";
        return false;
    }
    bool outOfRange()
    {
        error = "the value of \"" + excerpt(key_) + "\" is an integer out of int range";
        return false;
    }

    bool inObject_ = false;
    std::string key_;
};

enum class ReadResult { ok, missing, failed };

ReadResult readFile(const fs::path& file, std::string& bytes, std::string& problem)
{
    // Only a regular file is opened: opening a FIFO put at the path would
    // wait for a writer, and not every system honours O_NONBLOCK there (the
    // node build does not). Non-blocking and checked again once open, for
    // one swapped in between.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return ReadResult::missing;
        problem = "cannot be read: " + errnoText(error);
        return ReadResult::failed;
    }
    if (!S_ISREG(before.st_mode)) {
        problem = "is not a regular file";
        return ReadResult::failed;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return ReadResult::missing;
        problem = "cannot be read: " + errnoText(error);
        return ReadResult::failed;
    }
    ReadResult result = ReadResult::ok;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = "cannot be read: " + errnoText(errno);
        result = ReadResult::failed;
    } else if (!S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
        result = ReadResult::failed;
    } else {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                problem = "cannot be read: " + errnoText(errno);
                result = ReadResult::failed;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

// Renames without replacing an existing target. Returns 0, or the errno.
int renameNoReplace(const fs::path& from, const fs::path& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The filesystem cannot refuse a replace by itself: check first (a race
    // with another process renaming into the same name is accepted here).
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    return errno;
}

bool writeAll(int fd, const std::string& bytes, int& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix)
{
    fs::path result = file;
    result += suffix;
    return result;
}

// The longest name a folder entry can have (Linux's, and the node build's,
// which cuts longer ones short instead of refusing them).
constexpr std::size_t kLongestName = 255;
// Room for the longest suffix the store appends to the file's name:
// ".corrupt-100000", or ".tmp-" and 12 hex digits.
constexpr std::size_t kSuffixRoom = 17;

// Why `file` cannot be a settings file, or nothing: a name part too long
// would be cut short somewhere, and a cut temporary name could be the
// file's own, so nothing would be saved atomically any more.
std::optional<std::string> unusableName(const fs::path& file)
{
    const std::string name = file.filename().string();
    if (name.size() + kSuffixRoom > kLongestName) {
        return "its file name is " + std::to_string(name.size()) + " bytes long, more than the " +
               std::to_string(kLongestName - kSuffixRoom) + " it may have";
    }
    for (const auto& part : file.parent_path()) {
        if (part.string().size() > kLongestName) {
            return "a folder in its path has a name " + std::to_string(part.string().size()) +
                   " bytes long, more than the " + std::to_string(kLongestName) + " a name may have";
        }
    }
    return std::nullopt;
}

// Where the settings are kept: `file`, or the file its symbolic links lead
// to, so that a link the player made stays a link and the file it names is
// the one written. A link may name a file not there yet. Nothing, with
// *error set, for links that lead round in a circle or cannot be read.
std::optional<fs::path> linkTarget(const fs::path& file, int& error)
{
    constexpr int kMaxLinks = 40;  // as the system's own path lookup
    fs::path at = file;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            error = ec.value();
            return std::nullopt;
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    error = ELOOP;
    return std::nullopt;
}

// A temporary name beside `file` that no other process picks: random, and
// created exclusively, so a name already taken (even by a process with the
// same id, as every node process has) is passed over. Made with `mode` (less
// the umask). The open file, or -1 with errno set.
int createTemporary(const fs::path& file, fs::path& temp, mode_t mode)
{
    static std::mt19937_64 random = [] {
        std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17;
        seed ^= static_cast<std::uint64_t>(::getpid()) << 40;
        try {
            std::random_device device;
            seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
        } catch (const std::exception&) {
            // The clocks and the process id still differ from run to run.
        }
        return std::mt19937_64(seed);
    }();
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".tmp-%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        temp = withSuffix(file, suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::unique_ptr<SettingsStore>& installed()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

// One line on standard error, whatever bytes the file name or the parser's
// message carry: control characters would split or garble the line.
void reportSettingsProblem(const std::string& message)
{
    std::string line = "settings: ";
    line.reserve(line.size() + message.size() + 1);
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// --- SettingsStore -----------------------------------------------------------

bool SettingsStore::getBool(std::string_view key, bool fallback) const
{
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const bool* value = std::get_if<bool>(&it->second);
    return value ? *value : fallback;
}

int SettingsStore::getInt(std::string_view key, int fallback) const
{
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::optional<std::string> SettingsStore::getString(std::string_view key) const
{
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

void SettingsStore::setValue(std::string_view key, SettingValue value)
{
    if (TraceSink* sink = trace()) {
        std::visit([&](const auto& v) { sink->setting(key, TraceValue(v)); }, value);
    }
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

void SettingsStore::setBool(std::string_view key, bool value) { setValue(key, SettingValue(value)); }

void SettingsStore::setInt(std::string_view key, int value) { setValue(key, SettingValue(value)); }

void SettingsStore::setString(std::string_view key, std::string_view value) { setValue(key, SettingValue(std::string(value))); }

void SettingsStore::flush()
{
    // A failed write has been reported by the backend; the values stay in
    // memory and the next flush tries again.
    static_cast<void>(persist(values_));
    if (TraceSink* sink = trace()) sink->flush();
}

const SettingsMap& SettingsStore::entries() const { return values_; }

bool MemorySettings::persist(const SettingsMap&) { return true; }

// --- FileSettings ------------------------------------------------------------

FileSettings::FileSettings(fs::path file) : path_(std::move(file)) { load(); }

const fs::path& FileSettings::path() const { return path_; }

fs::path FileSettings::defaultPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        const fs::path base(dataHome);
        if (base.is_absolute()) return base / "quizzaro" / "settings.json";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr) home = env;
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr)
            home = found->pw_dir;
    }
    return fs::path(home) / ".local" / "share" / "quizzaro" / "settings.json";
}

void FileSettings::load()
{
    if (auto problem = unusableName(path_)) {
        nameProblem_ = std::move(*problem);
        reportSettingsProblem("cannot use " + path_.string() + ": " + nameProblem_ + "; the settings live in memory only");
        return;
    }
    std::string bytes;
    std::string problem;
    switch (readFile(path_, bytes, problem)) {
    case ReadResult::missing:
        return;
    case ReadResult::ok:
        if (auto parsed = parseSettings(bytes, &problem)) {
            values_ = std::move(*parsed);
            return;
        }
        break;
    case ReadResult::failed:
        break;
    }
    corruptInPlace_ = !moveAside(problem);
    if (corruptInPlace_) corruptProblem_ = problem;
}

bool FileSettings::moveAside(const std::string& problem)
{
    constexpr int kMaxKept = 100000;
    int error = EEXIST;
    // Behind a link, the damaged file is the one it names: the link stays.
    // Links that lead nowhere (in a circle) are what is damaged.
    int linkError = 0;
    const fs::path target = linkTarget(path_, linkError).value_or(path_);
    for (int n = 1; n <= kMaxKept && error == EEXIST; ++n) {
        const fs::path aside = withSuffix(target, ".corrupt-" + std::to_string(n));
        error = renameNoReplace(target, aside);
        if (error == 0) {
            reportSettingsProblem(path_.string() + " is damaged (" + problem + "); kept it as " + aside.string() +
                   " and starting with empty settings");
            return true;
        }
    }
    reportSettingsProblem(path_.string() + " is damaged (" + problem + ") and could not be moved aside (" + errnoText(error) +
           "); starting with empty settings and leaving the file as it is");
    return false;
}

bool FileSettings::persist(const SettingsMap& values)
{
    // Said once, when the store was opened.
    if (!nameProblem_.empty()) return false;
    if (corruptInPlace_) {
        if (!moveAside(corruptProblem_)) return false;
        corruptInPlace_ = false;
    }

    // A link is written through: the file it names is replaced.
    int error = 0;
    const std::optional<fs::path> found = linkTarget(path_, error);
    if (!found) {
        reportSettingsProblem("cannot save " + path_.string() + ": cannot follow its link: " + errnoText(error) +
                              "; the old file is kept");
        return false;
    }
    const fs::path& file = *found;
    if (file != path_) {
        if (auto problem = unusableName(file)) {
            reportSettingsProblem("cannot save " + path_.string() + ": the file it links to, " + file.string() + ", " +
                                  "cannot be used: " + *problem);
            return false;
        }
    }
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        reportSettingsProblem("cannot save " + path_.string() + ": cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    // The file keeps its permissions: made private, then given the old
    // file's mode (a new file gets the usual one, less the umask).
    struct stat old {};
    const bool keepMode = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // Write the whole new contents beside the file and rename it over: the
    // rename is atomic, so the path always holds one complete version.
    const std::string bytes = serializeSettings(values);
    fs::path temp;
    const int fd = createTemporary(file, temp, keepMode ? 0600 : 0666);
    if (fd < 0) {
        reportSettingsProblem("cannot save " + path_.string() + ": cannot create " + temp.string() + ": " + errnoText(errno));
        return false;
    }
    std::string step;
    if (keepMode && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
        step = "cannot give " + temp.string() + " the file's permissions";
    } else if (!writeAll(fd, bytes, error)) {
        step = "cannot write " + temp.string();
    } else if (::fsync(fd) != 0) {
        error = errno;
        step = "cannot sync " + temp.string();
    }
    if (::close(fd) != 0 && step.empty()) {
        error = errno;
        step = "cannot write " + temp.string();
    }
    if (step.empty() && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = errno;
        step = "cannot rename " + temp.string() + " over it";
    }
    if (!step.empty()) {
        ::unlink(temp.c_str());
        reportSettingsProblem("cannot save " + path_.string() + ": " + step + ": " + errnoText(error) + "; the old file is kept");
        return false;
    }

    // The rename itself is durable only once the directory is synced.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        reportSettingsProblem("saved " + path_.string() + " but cannot open " + dir.string() + " to sync it: " + errnoText(errno));
        return false;
    }
    bool synced = true;
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        reportSettingsProblem("saved " + path_.string() + " but cannot sync " + dir.string() + ": " + errnoText(errno));
        synced = false;
    }
    ::close(dirFd);
    return synced;
}

// --- The file format ---------------------------------------------------------

std::optional<SettingsMap> parseSettings(std::string_view bytes, std::string* error)
{
    // The parser takes a NUL for the end of the text: what follows would be
    // ignored, and lost at the next save.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        if (error != nullptr) *error = "a NUL byte at offset " + std::to_string(nul);
        return std::nullopt;
    }
    SettingsReader reader;
    bool ok = false;
    try {
        ok = json::sax_parse(bytes.begin(), bytes.end(), &reader, json::input_format_t::json, true);
    } catch (const std::exception& problem) {
        // The reader stops every error itself; this only guards against
        // the parser throwing (out of memory).
        reader.error = parserMessage(problem.what());
    }
    if (!ok) {
        if (error != nullptr) *error = reader.error.empty() ? "not valid JSON" : reader.error;
        return std::nullopt;
    }
    return std::move(reader.values);
}

std::string serializeSettings(const SettingsMap& values)
{
    json object = json::object();
    for (const auto& [key, value] : values) {
        std::visit([&, &name = key](const auto& v) { object[name] = v; }, value);
    }
    // A key that is not UTF-8 cannot be written as JSON: its bad bytes become
    // U+FFFD rather than failing the whole save.
    return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// --- The process-wide store --------------------------------------------------

SettingsStore& settings()
{
    auto& store = installed();
    if (!store) store = std::make_unique<MemorySettings>();
    return *store;
}

void setSettings(std::unique_ptr<SettingsStore> store)
{
    installed() = store ? std::move(store) : std::make_unique<MemorySettings>();
}

}  // namespace engine
