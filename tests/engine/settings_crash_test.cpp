// Kills a process in the middle of saving its settings, many times over, and
// checks that the file always holds one complete version.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::FileSettings;
using engine::SettingsMap;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "quizzaro-settings-crash-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The same keys in every version, with values (and for some keys the type)
// depending on the version, so that a file mixing two versions cannot equal
// either of them.
SettingsMap makeVersion(int version)
{
    constexpr int kKeys = 400;
    SettingsMap values;
    for (int i = 0; i < kKeys; ++i) {
        std::string key = "key_" + std::to_string(i);
        if ((i + version) % 3 == 0) values.emplace(std::move(key), ((i + version) % 2) == 0);
        else values.emplace(std::move(key), i * 7919 + version * 1000003);
    }
    return values;
}

void apply(FileSettings& store, const SettingsMap& values)
{
    for (const auto& [key, value] : values) {
        store.setValue(key, value);
    }
}

// The child: flush version A, then B, then A... until killed. It tells the
// parent through the pipe once it has loaded the file, so that the kill lands
// among the flushes rather than during the child's start.
[[noreturn]] void flushForever(const fs::path& file, const SettingsMap& a, const SettingsMap& b, int readyFd)
{
    FileSettings store(file);
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
    ::close(readyFd);
    for (int n = 0; n < 100000; ++n) {
        apply(store, n % 2 == 0 ? a : b);
        store.flush();
    }
    ::_exit(2);  // never killed: the parent has gone
}

unsigned crashSeed()
{
    // QUIZZARO_CRASH_SEED repeats a failed run.
    if (const char* text = std::getenv("QUIZZARO_CRASH_SEED"); text != nullptr && *text != '\0')
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

TEST(FileSettingsCrash, KillDuringFlushLeavesTheOldOrTheNewVersionNeverAMix)
{
    const unsigned seed = crashSeed();
    SCOPED_TRACE("QUIZZARO_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    const SettingsMap initial = makeVersion(0);
    const SettingsMap a = makeVersion(1);
    const SettingsMap b = makeVersion(2);

    // How long one flush takes here decides the spread of kill times: up to
    // about three flushes, however slow the build (sanitizers) or the machine.
    std::chrono::microseconds flushTime {};
    {
        FileSettings store(file);
        apply(store, a);
        const auto start = std::chrono::steady_clock::now();
        store.flush();
        flushTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        apply(store, initial);
        store.flush();
    }
    const long maxDelay = std::clamp<long>(3 * static_cast<long>(flushTime.count()), 300, 300000);
    std::uniform_int_distribution<long> delay(0, maxDelay);

    constexpr int kRounds = 500;
    int sawInitial = 0;
    int sawA = 0;
    int sawB = 0;
    int killedMidWrite = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            flushForever(file, a, b, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        ssize_t got = 0;
        do {
            got = ::read(ready[0], &byte, 1);
        } while (got < 0 && errno == EINTR);
        ::close(ready[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "round " << round << ": the child died before it loaded the file, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child ended by itself, status " << status;

        // A temporary file of the killed child may remain; nothing else may.
        std::vector<std::string> names;
        bool tempLeft = false;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("settings.json.tmp-", 0) == 0 && !tempLeft) {
                tempLeft = true;
                fs::remove(entry.path());
                ++killedMidWrite;
            } else {
                names.push_back(name);
            }
        }
        ASSERT_EQ(names, std::vector<std::string>{"settings.json"}) << "round " << round;

        testing::internal::CaptureStderr();
        const FileSettings loaded(file);
        const std::string message = testing::internal::GetCapturedStderr();
        ASSERT_EQ(message, "") << "round " << round;
        const SettingsMap& found = loaded.entries();
        if (found == a) ++sawA;
        else if (found == b) ++sawB;
        else if (found == initial) ++sawInitial;
        else FAIL() << "round " << round << ": the file holds " << found.size() << " keys of no single version";
    }
    // Kills that all landed in the same place would prove little.
    const std::string counts = "flush " + std::to_string(flushTime.count()) + " us; found initial " +
                               std::to_string(sawInitial) + ", A " + std::to_string(sawA) + ", B " +
                               std::to_string(sawB) + "; killed mid-write " + std::to_string(killedMidWrite);
    EXPECT_GT(sawA, 0) << counts;
    EXPECT_GT(sawB, 0) << counts;
    EXPECT_GT(killedMidWrite, 0) << "no kill landed while a temporary file was being written; " << counts;
    RecordProperty("counts", counts);
}

}  // namespace
