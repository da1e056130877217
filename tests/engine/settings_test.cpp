// The settings store: reads with fallbacks, the trace, the JSON file backend
// (round trip, damaged files, failed writes) and the file format itself.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::FileSettings;
using engine::MemorySettings;
using engine::SettingsMap;
using engine::SettingValue;

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        // The six X characters are replaced in place by mkdtemp, which is why the pattern is a
        // writable string and not a literal. Afterwards it holds the name of the directory that
        // was created.
        std::string pattern = (fs::temp_directory_path() / "quizzaro-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // A copy would remove the same directory a second time, perhaps while the other object is
    // still in use.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        // The error_code overload does not throw for file system errors, so a failed removal is
        // ignored and cannot end the test program from a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }
    [[nodiscard]] fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, just like an empty file. A test that must
// tell the two apart has to look at the directory as well.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    return bytes.str();
}

// Replaces what the file held. The parent directory must already exist, and a failed write is not
// reported, so callers see it only through later checks.
void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names of the direct entries only, without their path. They are sorted because directory_iterator
// gives no fixed order and the callers compare against whole lists.
std::vector<std::string> listDir(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts line feeds, so text without a final newline is one short. Expecting 1 therefore means
// exactly one finished line.
std::size_t countLines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Keeps every event the store reports, in order.
class RecordingTrace final : public engine::TraceSink {
public:
    struct Setting {
        // The value stays a variant rather than text, so a test can tell an int 0 from a false.
        std::string key;
        engine::TraceValue value;
    };
    // Writes and flushes share this one sequence, which shows how they interleave. The values are
    // in settings, whose entry n belongs to the nth "setting" event here.
    std::vector<std::string> events;
    std::vector<Setting> settings;

    // The sink interface also covers sound, scenes, dialogs and more. Those events are dropped so
    // that they cannot disturb the expected sequence.
    void log(std::string_view) override {}
    void sound(std::string_view) override {}
    void volume(float, float) override {}
    void java(std::string_view, std::string_view, std::string_view, const std::vector<engine::TraceValue>&,
              bool) override
    {
    }
    void native(std::string_view, const std::vector<engine::TraceValue>&) override {}
    void setting(std::string_view key, const engine::TraceValue& value) override
    {
        // The view is copied into a string because the recorded events are read long after this
        // call has returned.
        events.emplace_back("setting " + std::string(key));
        settings.push_back({std::string(key), value});
    }
    void flush() override { events.emplace_back("flush"); }
    void scene(std::string_view) override {}
    void transition(std::string_view, float) override {}
    void added(std::string_view, int) override {}
    void removed(std::string_view, int) override {}
    void dialog(std::string_view, std::string_view, std::string_view, const std::vector<std::string>&) override {}
    void pause() override {}
    void resume() override {}
    void exit() override {}
};

// Installs a trace for one test and takes it away again.
class TraceScope {
public:
    // The old sink is read in the initializer, before the body replaces it. Scopes can therefore
    // be nested, each putting back what it found.
    explicit TraceScope(engine::TraceSink* sink) : previous_(engine::trace()) { engine::setTrace(sink); }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    ~TraceScope() { engine::setTrace(previous_); }

private:
    engine::TraceSink* previous_;
};

// --- Reads, writes and the trace ---------------------------------------------

TEST(SettingsStore, MissingKeysAndValuesOfTheOtherTypeReadAsTheFallback)
{
    MemorySettings store;
    store.setBool("VideoAdshow_0", true);
    store.setInt("DayChange", 23);
    store.setInt("zero", 0);

    EXPECT_TRUE(store.getBool("VideoAdshow_0", false));
    EXPECT_EQ(store.getInt("DayChange", -1), 23);
    EXPECT_EQ(store.getInt("zero", 9), 0);

    struct Case {
        const char* key;
        bool boolFallback;
        int intFallback;
    };
    // Missing keys (one a prefix of a stored key) and keys of the other type.
    for (const Case& c : {Case{"missing", true, -7}, Case{"VideoAdshow", true, 5}, Case{"missing", false, 0}}) {
        EXPECT_EQ(store.getBool(c.key, c.boolFallback), c.boolFallback) << c.key;
        EXPECT_EQ(store.getInt(c.key, c.intFallback), c.intFallback) << c.key;
    }
    EXPECT_EQ(store.getInt("VideoAdshow_0", 42), 42) << "a bool is no int";
    EXPECT_FALSE(store.getBool("DayChange", false)) << "an int is no bool";
    EXPECT_TRUE(store.getBool("zero", true)) << "an int 0 is no bool either";

    // A write of the other type replaces the value and its type.
    store.setInt("VideoAdshow_0", 3);
    EXPECT_EQ(store.getInt("VideoAdshow_0", 0), 3);
    EXPECT_TRUE(store.getBool("VideoAdshow_0", true));
    // The three keys are VideoAdshow_0, DayChange and zero. The change of type reused its entry,
    // and the failed reads above did not insert their fallbacks.
    EXPECT_EQ(store.entries().size(), 3u);
}

TEST(SettingsStore, EveryWriteAndFlushReachesTheTraceWithItsType)
{
    // The recorder is declared before the scope, so it is destroyed after it: the old trace is
    // back in place before this sink goes away.
    RecordingTrace recorder;
    TraceScope scope(&recorder);
    TempDir dir;
    FileSettings store(dir / "settings.json");

    store.setInt("DayChange", 23);
    store.setBool("VideoAdshow_0", true);
    store.setBool("VideoAdshow_0", true);  // an unchanged value is still a write
    store.flush();
    store.setInt("DayChange", 0);
    store.flush();

    // Four writes and two flushes give six events. The repeated VideoAdshow_0 appears twice, so a
    // store that skipped unchanged values would fail here.
    const std::vector<std::string> expected = {"setting DayChange",     "setting VideoAdshow_0",
                                               "setting VideoAdshow_0", "flush",
                                               "setting DayChange",     "flush"};
    EXPECT_EQ(recorder.events, expected);
    ASSERT_EQ(recorder.settings.size(), 4u);
    EXPECT_EQ(recorder.settings[0].value, engine::TraceValue(23));
    EXPECT_EQ(recorder.settings[1].value, engine::TraceValue(true));
    // Entry 3 is the fourth write, DayChange set to 0. Its type is checked on its own because 0 is
    // the int most easily confused with a bool.
    EXPECT_TRUE(std::holds_alternative<int>(recorder.settings[3].value)) << "an int 0 must not turn into false";
    EXPECT_EQ(recorder.settings[3].value, engine::TraceValue(0));
}

TEST(SettingsStore, TheProcessWideStoreIsMemoryUntilReplaced)
{
    // The store is shared by the whole process, so the test first resets it and does not depend on
    // what ran before.
    engine::setSettings(nullptr);
    engine::SettingsStore& initial = engine::settings();
    EXPECT_NE(dynamic_cast<MemorySettings*>(&initial), nullptr);
    initial.setInt("DayChange", 5);
    EXPECT_EQ(engine::settings().getInt("DayChange"), 5) << "the same store every call";

    TempDir dir;
    auto file = std::make_unique<FileSettings>(dir / "settings.json");
    // The address is taken before the move, since the unique_ptr is null afterwards.
    const engine::SettingsStore* installed = file.get();
    engine::setSettings(std::move(file));
    EXPECT_EQ(&engine::settings(), installed);
    engine::settings().setBool("isVideoClosed", true);
    engine::settings().flush();
    // A second FileSettings reads the file from disk, so this proves that the flush reached the
    // file and not just the memory of the installed store.
    EXPECT_EQ(FileSettings(dir / "settings.json").entries(), (SettingsMap{{"isVideoClosed", true}}));

    // Going back to memory also keeps later tests from using a file in a directory that is about
    // to be removed. The new store is empty: neither the 5 from the start nor isVideoClosed
    // carries over.
    engine::setSettings(nullptr);
    EXPECT_NE(dynamic_cast<MemorySettings*>(&engine::settings()), nullptr);
    EXPECT_TRUE(engine::settings().entries().empty());
}

// --- The file backend ----------------------------------------------------------

TEST(FileSettings, RoundTripsEveryKeyAndValueThroughTheFile)
{
    TempDir dir;
    // Two levels of the path do not exist yet, so the first flush has to create both of them.
    const fs::path file = dir.path() / "nested" / "deeper" / "settings.json";

    testing::internal::CaptureStderr();
    {
        FileSettings missing(file);
        EXPECT_TRUE(missing.entries().empty());
        EXPECT_EQ(missing.path(), file);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is normal";
    EXPECT_FALSE(fs::exists(dir.path() / "nested")) << "nothing is created before a flush";

    // The map collects what a JSON writer could get wrong: both ends of the int range, an empty
    // key, quotes, backslashes, control characters and multi-byte UTF-8. The key with a NUL inside
    // is given its length, 3 + 1 + 6 = 10, because a plain C string would end after "nul". The s
    // suffix makes the text values real strings before the variant picks a type.
    const SettingsMap values = {
        {"DayChange", 23},
        {"VideoAdshow_0", true},
        {"VideoAdshow_1", false},
        {"isVideoClosed", true},
        {"Language", "hi"s},
        {"text", "\xe0\xa4\xb9\xe0\xa4\xbf \"quoted\" \\ line\nbreak"s},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"", -1},
        {"quote\" backslash\\ slash/", 7},
        {"line\nbreak\ttab\x01\x1f", 8},
        {std::string("nul\0inside", 10), 9},
        {"gr\xc3\xbc\xc3\x9f, \xe0\xa4\xb0\xe0\xa5\x81\xe0\xa4\xaa\xe0\xa4\xaf\xe0\xa4\xbe, \xf0\x9f\x8e\x89", true},
    };
    {
        FileSettings store(file);
        for (const auto& [key, value] : values) {
            // setValue takes the variant as it is, so one loop can write bools, ints and strings
            // without losing their type.
            store.setValue(key, value);
        }
        testing::internal::CaptureStderr();
        store.flush();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // The listing is of the innermost directory, where a save's temporary file would show up
    // beside the target.
    EXPECT_EQ(listDir(file.parent_path()), std::vector<std::string>{"settings.json"}) << "no temporary file is left";

    const FileSettings loaded(file);
    EXPECT_EQ(loaded.entries(), values);

    // Other programs read the file as plain JSON with real booleans.
    const auto json = nlohmann::json::parse(readBytes(file));
    ASSERT_TRUE(json.is_object());
    // The store could read back its own 0 and 1 as bools without anyone noticing, so the type is
    // checked with a separate JSON parser.
    EXPECT_TRUE(json.at("VideoAdshow_1").is_boolean());
    EXPECT_TRUE(json.at("DayChange").is_number_integer());
    EXPECT_EQ(json.at("min").get<int>(), INT_MIN);

    // A later flush replaces the file with the store's current values.
    FileSettings again(file);
    // This store has loaded the file first, so the keys it leaves alone must survive its flush.
    // The expected map is the old one with two entries changed, one of them from int to bool.
    again.setInt("DayChange", 24);
    again.setBool("min", false);
    again.flush();
    SettingsMap changed = values;
    changed["DayChange"] = 24;
    changed["min"] = false;
    EXPECT_EQ(FileSettings(file).entries(), changed);
}

// Follows links, since it uses stat, and keeps only the permission bits: 07777 masks out the file
// type. A file that cannot be examined gives 0.
mode_t modeOf(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileSettings, ASaveWritesThroughLinksAndKeepsTheFilesPermissions)
{
    // The link as the player made it (relative, absolute, two in a row, to
    // a file not there yet), or a plain file of their own mode.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, where it points
        mode_t mode;  // of the real file beforehand; 0: there is none
    };
    const Case cases[] = {
        {"a relative link", {{"settings.json", "real/s.json"}}, 0600},
        {"an absolute link", {{"settings.json", "@/real/s.json"}}, 0640},
        {"a link to a link", {{"settings.json", "hop.json"}, {"hop.json", "real/s.json"}}, 0604},
        {"a link to nothing yet", {{"settings.json", "real/s.json"}}, 0},
        {"a plain file", {}, 0600},
    };
    // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
    // once. It is needed below for the mode of a newly created file.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir / "real");
        // The place where the bytes must end up: behind the links if there are some, otherwise the
        // path itself.
        const fs::path real = c.links.empty() ? dir / "settings.json" : dir / "real" / "s.json";
        if (c.mode != 0) {
            writeBytes(real, "{\"DayChange\": 1}\n");
            // Set explicitly because the mode of a file just created depends on the umask, while
            // permissions applies exactly the given bits.
            fs::permissions(real, static_cast<fs::perms>(c.mode));
        }
        for (const auto& [link, to] : c.links) {
            // An @ stands for the temporary directory, whose name is known only at run time:
            // "@/real/s.json" loses its first two characters and becomes an absolute path. Other
            // targets are stored as written and so are relative to the link's own directory.
            fs::create_symlink(to[0] == '@' ? (dir.path() / to.substr(2)).string() : to, dir / link);
        }
        FileSettings store(dir / "settings.json");
        const SettingsMap before = c.mode != 0 ? SettingsMap{{"DayChange", 1}} : SettingsMap{};
        // Reading goes through the links too. A link to nothing yet counts as a missing file, so
        // the store starts empty.
        EXPECT_EQ(store.entries(), before);
        store.setInt("DayChange", 2);
        testing::internal::CaptureStderr();
        store.flush();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        // Renaming a new file over the link's own name would replace the link with a plain file,
        // so the save has to find the real target first. With two links in a row, both must
        // remain.
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " stays a link";
        EXPECT_EQ(FileSettings(real).entries(), (SettingsMap{{"DayChange", 2}})) << "the file it names is written";
        // An existing file keeps its mode, for example 0640. A new one gets 0666 less the umask:
        // with a umask of 022 that is 0644.
        EXPECT_EQ(modeOf(real), c.mode != 0 ? c.mode : 0666 & ~umask);
        // In the plain file case the directory real is not involved at all and has to stay empty.
        const std::vector<std::string> inReal = c.links.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"s.json"};
        EXPECT_EQ(listDir(dir / "real"), inReal) << "nothing else is left there";
    }
}

TEST(FileSettings, LinksInACircleAreSetAsideOrReportedAndADamagedFileBehindALinkIsKeptBesideIt)
{
    TempDir dir;
    const fs::path file = dir / "a.json";
    {
        // Made a circle after the store was opened: the save says so.
        FileSettings store(file);
        // Each link names the other, so following them never arrives at a file. The store was
        // built while the path was still free and first meets the circle in flush.
        fs::create_symlink("b.json", file);
        fs::create_symlink("a.json", dir / "b.json");
        store.setInt("DayChange", 2);
        testing::internal::CaptureStderr();
        store.flush();
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(message), 1u) << message;
        EXPECT_NE(message.find("cannot save " + file.string()), std::string::npos) << message;
        // Both links are still there under their names, and the failed save has left no temporary
        // file beside them.
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.json", "b.json"}));
    }
    {
        // Found at the start: the link is kept aside as a damaged file is.
        testing::internal::CaptureStderr();
        FileSettings store(file);
        EXPECT_EQ(countLines(testing::internal::GetCapturedStderr()), 1u);
        // Only the link at the store's own path is moved. That breaks the circle and frees the
        // name, so the flush below can create a plain a.json.
        EXPECT_TRUE(fs::is_symlink(dir / "a.json.corrupt-1"));
        store.setInt("DayChange", 2);
        store.flush();
        EXPECT_EQ(FileSettings(file).entries(), (SettingsMap{{"DayChange", 2}}));
    }

    // Here the link is sound and its target is damaged. The target is renamed within its own
    // directory, while the link stays and for a while points at nothing, until the next flush
    // creates the file again.
    fs::create_directory(dir / "real");
    writeBytes(dir / "real" / "s.json", "damaged");
    fs::create_symlink("real/s.json", dir / "settings.json");
    testing::internal::CaptureStderr();
    FileSettings store(dir / "settings.json");
    EXPECT_EQ(countLines(testing::internal::GetCapturedStderr()), 1u);
    // is_symlink looks at the link itself, so it holds even though the target has just been moved
    // away.
    EXPECT_TRUE(fs::is_symlink(dir / "settings.json"));
    EXPECT_EQ(readBytes(dir / "real" / "s.json.corrupt-1"), "damaged");
    store.setInt("DayChange", 3);
    store.flush();
    EXPECT_TRUE(fs::is_symlink(dir / "settings.json"));
    EXPECT_EQ(FileSettings(dir / "real" / "s.json").entries(), (SettingsMap{{"DayChange", 3}}));
}

TEST(FileSettings, DamagedFileIsKeptAsideByteForByteAndTheStoreStartsEmpty)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The s suffix matters for the first case: without it the string would end at the leading NUL
    // and be empty. The range cases sit one step outside int, at 2147483647 + 1 and -2147483648 -
    // 1. A number with a fraction or an exponent is refused even when its value is whole, as in
    // 23.0 and 2e1.
    const std::vector<Case> cases = {
        {"garbage bytes", "\x00\xff\xfe\x80garbage\r\n\x1b[2J"s},
        {"truncated JSON", R"({"DayChange": 23, "VideoAdsh)"},
        {"truncated after a value", R"({"DayChange": 23,)"},
        {"an array", R"([{"DayChange": 23}])"},
        {"an array value", R"({"DayChange": 23, "isVideoClosed": [true]})"},
        {"a float value", R"({"DayChange": 23.0})"},
        {"an exponent", R"({"DayChange": 2e1})"},
        {"just above int range", R"({"DayChange": 2147483648})"},
        {"just below int range", R"({"DayChange": -2147483649})"},
        {"beyond 64 bits", R"({"DayChange": 123456789012345678901234567890})"},
        {"a null value", R"({"isVideoClosed": null})"},
        {"a nested object", R"({"ads": {"VideoAdshow_0": true}})"},
        {"a bare value", "true"},
        {"text after the object", "{\"DayChange\": 23}\n{}"},
        {"a key that is not UTF-8", "{\"\xc3\x28\": 1}"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.json";
        // Kept files are numbered from 1. The test damages the file twice in the same directory to
        // see both numbers used.
        const fs::path kept1 = dir / "settings.json.corrupt-1";
        const fs::path kept2 = dir / "settings.json.corrupt-2";
        writeBytes(file, c.bytes);

        testing::internal::CaptureStderr();
        FileSettings store(file);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store.entries().empty());
        // The garbage case contains a line feed of its own, so a message that echoed those bytes
        // raw would have more than one line.
        EXPECT_EQ(countLines(message), 1u) << message;
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        // The file has been moved, not copied, which leaves the path free for the next save.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readBytes(kept1), c.bytes);

        // The store works normally from there and never touches the kept file.
        store.setInt("DayChange", 1);
        store.flush();
        EXPECT_EQ(FileSettings(file).entries(), (SettingsMap{{"DayChange", 1}}));

        // A second damaged file goes to the next free name.
        writeBytes(file, "second damage");
        testing::internal::CaptureStderr();
        const FileSettings second(file);
        // With corrupt-1 taken, the second file must go to corrupt-2, and the message has to name
        // that path so the player can find it.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(kept2.string()), std::string::npos);
        EXPECT_TRUE(second.entries().empty());
        EXPECT_EQ(readBytes(kept1), c.bytes);
        EXPECT_EQ(readBytes(kept2), "second damage");
        // There is no settings.json because the second store was never flushed. The listing also
        // proves that the kept file exists in the empty file case, where comparing bytes alone
        // could not.
        EXPECT_EQ(listDir(dir.path()),
                  (std::vector<std::string>{"settings.json.corrupt-1", "settings.json.corrupt-2"}));
    }
}

TEST(FileSettings, PathThatCannotBeReadAsAFileIsMovedAside)
{
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // A directory at the path can be opened neither for reading nor for writing as a file. It has
    // something inside so that the test can tell a move from a removal followed by a new
    // directory.
    fs::create_directory(file);
    writeBytes(file / "inside", "keep me");
    // The first name is already taken by something from before this store, so the choice of a free
    // name must look at the disk and not at a counter of its own.
    writeBytes(dir / "settings.json.corrupt-1", "an earlier one");

    testing::internal::CaptureStderr();
    FileSettings store(file);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(readBytes(dir / "settings.json.corrupt-1"), "an earlier one");
    EXPECT_EQ(readBytes(dir / "settings.json.corrupt-2" / "inside"), "keep me");

    // Once the directory is out of the way, the same store saves to the path as usual.
    store.setBool("isVideoClosed", true);
    store.flush();
    EXPECT_TRUE(FileSettings(file).getBool("isVideoClosed"));
}

TEST(FileSettings, FlushIntoADirectoryThatCannotBeCreatedReports)
{
    TempDir dir;
    // A regular file stands where the path needs a directory. Creating directories below it fails
    // for every user, root included, which a test based on permissions could not promise.
    writeBytes(dir / "blocker", "a file, not a directory");
    const fs::path file = dir.path() / "blocker" / "quizzaro" / "settings.json";
    FileSettings store(file);
    store.setInt("DayChange", 23);

    testing::internal::CaptureStderr();
    store.flush();
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(message), 1u) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // A failed save costs only the file: the value is still in memory and can be saved later.
    EXPECT_EQ(store.getInt("DayChange"), 23);
    EXPECT_EQ(readBytes(dir / "blocker"), "a file, not a directory");
}

// What the child of the failed-write test found, as its exit status.
enum ChildResult : int {
    kChildOk = 0,
    // The next names count on from here as 11, 12 and 13. The failure text of the test below
    // spells out these numbers, so a new or moved entry must be changed there too.
    kValuesLost = 10,
    kOldFileChanged,
    kTemporaryLeft,
    kRetryFailed,
};

TEST(FileSettings, FailedWriteReportsAndKeepsTheOldFileAndTheValues)
{
    // Each way of failing runs in a child process, since each limits what the
    // process may do. The child checks the state between the failed flush and
    // a retry once the obstacle is gone.
    enum class Obstacle { noFileCanBeOpened, fileSizeLimit };
    struct Case {
        const char* name;
        Obstacle obstacle;
    };
    for (const Case& c : {Case{"no file can be opened (no descriptor left)", Obstacle::noFileCanBeOpened},
                          Case{"the disk fills up mid-write", Obstacle::fileSizeLimit}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.json";
        {
            FileSettings old(file);
            old.setInt("DayChange", 1);
            old.flush();
        }
        // The bytes are compared later, not the parsed values, so even a rewrite with the same
        // content in another layout would show.
        const std::string oldBytes = readBytes(file);

        FileSettings store(file);
        SettingsMap wanted = store.entries();
        // Enough keys to pass the file size limit set below: even the shortest entry, "key_0":0,
        // takes 9 bytes, so the text is over 18000 bytes long and a limit of 4096 stops it
        // partway.
        for (int i = 0; i < 2000; ++i) {
            const std::string key = "key_" + std::to_string(i);
            store.setInt(key, i);
            wanted[key] = i;
        }

        // Carries the child's stderr to the parent, since capturing in the parent would not tell
        // it what another process printed.
        int errPipe[2];
        ASSERT_EQ(::pipe(errPipe), 0);
        // The child gets its own copy of the store with the unsaved values in it. The parent never
        // flushes its copy, so what happens to the file is the child's doing.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(errPipe[1], STDERR_FILENO);
            ::close(errPipe[0]);
            const int resource = c.obstacle == Obstacle::noFileCanBeOpened ? RLIMIT_NOFILE : RLIMIT_FSIZE;
            rlimit original {};
            ::getrlimit(resource, &original);
            // Only the soft limit, rlim_cur, is lowered. The hard limit stays, which is what lets
            // an ordinary process raise the soft one again for the retry.
            rlimit small = original;
            if (c.obstacle == Obstacle::noFileCanBeOpened) {
                // Every descriptor below the lowest free one is in use.
                const int lowestFree = ::dup(0);
                ::close(lowestFree);
                // The limit is one above the highest descriptor allowed. If 0 to 4 are in use, dup
                // gives 5, and a limit of 5 leaves no number for another open, while those already
                // open, stderr among them, keep working.
                small.rlim_cur = static_cast<rlim_t>(lowestFree);
            } else {
                ::signal(SIGXFSZ, SIG_IGN);
                // With SIGXFSZ ignored, a write past this size fails with an error instead of
                // killing the child. The limit is for files, so the message can still go through
                // the pipe.
                small.rlim_cur = 4096;
            }
            ::setrlimit(resource, &small);
            store.flush();
            ::setrlimit(resource, &original);
            // The checks come after the limit is restored because reading the file and listing the
            // directory need descriptors themselves. Leaving with _exit skips the destructors, so
            // the child does not remove the directory the parent still uses.
            if (store.entries() != wanted) ::_exit(kValuesLost);
            if (readBytes(file) != oldBytes) ::_exit(kOldFileChanged);
            if (listDir(dir.path()) != std::vector<std::string>{"settings.json"}) ::_exit(kTemporaryLeft);
            // No value is set again before this second flush, so it succeeds only if the failed
            // one left the store knowing that it still has something to save.
            store.flush();
            ::_exit(FileSettings(file).entries() == wanted ? kChildOk : kRetryFailed);
        }
        ::close(errPipe[1]);
        std::string message;
        char buffer[4096];
        // Reading ends when no write end is open any more, which is why the parent closes its own
        // first. It also comes before waitpid, so a child with much to say cannot block on a full
        // pipe while the parent waits for it.
        for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            message.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(errPipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child ended by a signal has no exit status to look at, so this must hold before
        // WEXITSTATUS means anything.
        ASSERT_TRUE(WIFEXITED(status)) << "the child crashed, status " << status;
        EXPECT_EQ(WEXITSTATUS(status), kChildOk)
            << "10 = values lost, 11 = old file changed, 12 = temporary file left, 13 = retry failed";
        // The child flushes twice, so one line means that the failure was reported and the retry
        // was silent.
        EXPECT_EQ(countLines(message), 1u) << message;
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"settings.json"});
    }
}

TEST(FileSettings, AnotherSaveInProgressBesideTheFileIsLeftAlone)
{
    // Another process saving the same file (under node every process has id
    // 42, so ids alone collide) has its temporary file open: a save of ours
    // must neither truncate nor rename it.
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Built from this process's own id, so a store naming its temporary file by the id alone would
    // pick exactly this one.
    const fs::path theirs = dir / ("settings.json.tmp-" + std::to_string(::getpid()));
    writeBytes(theirs, "another process's save, half written");
    FileSettings store(file);
    // Saving many times also covers temporary names that change from one save to the next. The
    // last value written is 19.
    for (int i = 0; i < 20; ++i) {
        store.setInt("DayChange", i);
        store.flush();
    }
    EXPECT_EQ(readBytes(theirs), "another process's save, half written");
    EXPECT_EQ(FileSettings(file).getInt("DayChange"), 19);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"settings.json", theirs.filename().string()}));
}

TEST(FileSettings, AFifoAtThePathIsMovedAsideUnopened)
{
    TempDir dir;
    const fs::path file = dir / "settings.json";
    // Nobody has the fifo open for writing, so an ordinary open for reading would wait forever.
    // The store has to look at the type of the file first, or the test would hang in its
    // constructor.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    FileSettings store(file);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("is not a regular file"), std::string::npos) << message;
    EXPECT_TRUE(store.entries().empty());
    // The fifo itself is moved, neither deleted nor replaced by a copy of its contents.
    EXPECT_TRUE(fs::is_fifo(dir / "settings.json.corrupt-1"));
    store.setInt("DayChange", 5);
    store.flush();
    EXPECT_EQ(FileSettings(file).getInt("DayChange"), 5);
}

TEST(FileSettings, ANameTooLongToSaveBesideIsRefusedAndNothingIsWritten)
{
    struct Case {
        std::size_t fileName;  // bytes of the file's own name
        std::size_t folderName;  // bytes of the folder's name, 0: none
        bool usable;
    };
    // A single name may have 255 bytes on the usual file systems. A file name of 238 leaves 17 for
    // what a save adds to it and is accepted, while 239 leaves 16 and is refused. A folder gets no
    // addition, so it may use all 255 bytes and fails at 256.
    for (const Case& c : {Case{238, 0, true}, Case{239, 0, false}, Case{255, 0, false}, Case{20, 255, true},
                          Case{20, 256, false}}) {
        SCOPED_TRACE("file name " + std::to_string(c.fileName) + ", folder name " + std::to_string(c.folderName));
        TempDir dir;
        fs::path folder = dir.path();
        if (c.folderName > 0) folder /= std::string(c.folderName, 'd');
        // The extension takes 5 bytes of the wanted length: 238 becomes 233 letters and ".json".
        const fs::path file = folder / (std::string(c.fileName - 5, 's') + ".json");

        testing::internal::CaptureStderr();
        {
            FileSettings store(file);
            store.setInt("DayChange", 7);
            store.flush();
            store.flush();
            // Holds for the refused names as well: the store goes on working without a file.
            EXPECT_EQ(store.getInt("DayChange"), 7);
        }
        const std::string message = testing::internal::GetCapturedStderr();
        if (c.usable) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(FileSettings(file).getInt("DayChange"), 7);
            continue;
        }
        // Said once, naming the path, however often the store is flushed.
        EXPECT_EQ(countLines(message), 1u) << message;
        EXPECT_NE(message.find("cannot use " + file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("bytes long"), std::string::npos) << message;
        EXPECT_NE(message.find("in memory only"), std::string::npos) << message;
        // Not even the folder has been created, so the refusal comes before anything on the disk
        // is touched.
        EXPECT_TRUE(listDir(dir.path()).empty());
    }
}

TEST(FileSettings, DefaultPathFollowsXdgDataHomeOnlyWhenAbsolute)
{
    struct Saved {
        const char* name;
        // Empty when the variable was not set, which must be told apart from a variable set to an
        // empty text when it is restored.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        // The text is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    struct Case {
        const char* xdg;  // null: unset
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME is treated as if it were not set, and the path is then
    // built from HOME. A trailing slash makes no difference.
    const std::vector<Case> cases = {
        {"/data/home", "/data/home/quizzaro/settings.json"},
        {"/data/home/", "/data/home/quizzaro/settings.json"},
        {nullptr, "/home/player/.local/share/quizzaro/settings.json"},
        {"", "/home/player/.local/share/quizzaro/settings.json"},
        {"relative/data", "/home/player/.local/share/quizzaro/settings.json"},
    };
    ::setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        // Normalizing makes the comparison one of places rather than spelling. A mismatch does not
        // end the test, so the loop below still restores the environment.
        EXPECT_EQ(FileSettings::defaultPath().lexically_normal(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }

    // The environment belongs to the whole process, and later tests would otherwise see the
    // made-up home.
    for (const Saved& s : saved) {
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
        else ::unsetenv(s.name);
    }
}

// --- The file format -------------------------------------------------------------

TEST(SettingsFormat, ParsesOnlyFlatObjectsOfBooleansIntsAndStrings)
{
    struct Case {
        std::string text;
        // No value means that the text must be refused as a whole: one bad entry is enough, and
        // the good ones beside it are not returned.
        std::optional<SettingsMap> expected;
    };
    const std::vector<Case> cases = {
        {"{}", SettingsMap{}},
        {" \n{ \"a\" : true ,\"b\":-2147483648,\"c\":2147483647}\n\t",
         SettingsMap{{"a", true}, {"b", INT_MIN}, {"c", INT_MAX}}},
        {R"({"a":-0})", SettingsMap{{"a", 0}}},
        {R"({"a":1,"a":false})", SettingsMap{{"a", false}}},
        {R"({"\u00e9\n\"":1,"\ud83c\udf89":2})", SettingsMap{{"\xc3\xa9\n\"", 1}, {"\xf0\x9f\x8e\x89", 2}}},
        {R"({"a":1.0})", std::nullopt},
        {R"({"a":1e2})", std::nullopt},
        {R"({"a":01})", std::nullopt},
        {R"({"a":2147483648})", std::nullopt},
        {R"({"a":-2147483649})", std::nullopt},
        {R"({"a":18446744073709551616})", std::nullopt},
        {R"({"a":"1"})", SettingsMap{{"a", "1"s}}},
        {R"({"a":"\u0939\u093f","b":""})", SettingsMap{{"a", "\xe0\xa4\xb9\xe0\xa4\xbf"s}, {"b", ""s}}},
        {R"({"a":null})", std::nullopt},
        {R"({"a":[]})", std::nullopt},
        {R"({"a":{}})", std::nullopt},
        {R"({"a":1,})", std::nullopt},
        {R"({'a':1})", std::nullopt},
        {R"({/* note */"a":1})", std::nullopt},
        {R"({"\ud800":1})", std::nullopt},
        {R"({"a":1}})", std::nullopt},
        {"[]", std::nullopt},
        {"7", std::nullopt},
        {"\"text\"", std::nullopt},
        {"", std::nullopt},
        {std::string("{\"a\":1}\0{\"b\":2}", 15), std::nullopt},
        {std::string("{\"a\":1}\0", 8), std::nullopt},
        {std::string("\0{\"a\":1}", 8), std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = engine::parseSettings(c.text, &error);
        EXPECT_EQ(parsed, c.expected) << c.text;
        // The error text is looked at only for refused input; nothing is required of it after a
        // success.
        if (!c.expected) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
        if (parsed) {
            // Whatever was accepted must come back equal after being written and parsed again,
            // types included.
            EXPECT_EQ(engine::parseSettings(engine::serializeSettings(*parsed)), parsed) << c.text;
        }
    }
}

TEST(SettingsFormat, KeyThatIsNotUtf8IsStillWrittenAsValidJson)
{
    // Such a key can come from the game's own code; saving must not fail for it.
    const SettingsMap values = {{"bad\xff", 1}, {"good", true}};
    const std::string text = engine::serializeSettings(values);
    const auto parsed = engine::parseSettings(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    // The byte ff can never occur in UTF-8, so it is written as the replacement character U+FFFD,
    // which is ef bf bd. The key therefore comes back changed, but its value and the other entry
    // are kept.
    EXPECT_EQ(*parsed, (SettingsMap{{"bad\xef\xbf\xbd", 1}, {"good", true}}));
}

}  // namespace
