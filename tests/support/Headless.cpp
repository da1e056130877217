/*
 * Starts the program as a child process, waits for it to end and turns what it left behind into a
 * HeadlessRun. Script, trace and stderr pass through temporary files, which are deleted before the
 * result is returned. The query methods then filter the parsed events by their "ev" field, and the
 * narrower ones for logs and dumps build on of().
 */
#include "tests/support/Headless.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// End of file and a read error both end the loop, so an error gives whatever was read until then.
std::string readFd(int fd)
{
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string tempFile(const char* tag)
{
    std::string path = (std::filesystem::temp_directory_path() / (std::string("quizzaro-") + tag + "-XXXXXX")).string();
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
    return path;
}

}  // namespace

std::vector<nlohmann::json> HeadlessRun::of(const std::string& ev) const
{
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
        if (e.value("ev", "") == ev) out.push_back(e);
    }
    return out;
}

std::vector<double> HeadlessRun::timesOf(const std::string& ev, const std::string& field,
                                         const nlohmann::json& value) const
{
    std::vector<double> out;
    for (const auto& e : events) {
        // contains() has to come first: e is const, and [] on a const object needs the key to be
        // there.
        if (e.value("ev", "") == ev && e.contains(field) && e[field] == value) out.push_back(e["t"].get<double>());
    }
    return out;
}

std::vector<std::string> HeadlessRun::logs() const
{
    std::vector<std::string> out;
    for (const auto& e : of("log")) out.push_back(e["text"].get<std::string>());
    return out;
}

nlohmann::json HeadlessRun::dump(std::size_t n) const
{
    auto dumps = of("dump");
    // An index past the last dump gives an empty array, so a caller can loop over the result
    // without a check.
    return n < dumps.size() ? dumps[n]["nodes"] : nlohmann::json::array();
}

std::string tempFolder()
{
    std::string path = (std::filesystem::temp_directory_path() / "quizzaro-test-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) return "/tmp";
    return path;
}

HeadlessRun runHeadless(const std::string& script, const std::vector<std::string>& args)
{
    HeadlessRun run;
    const std::string scriptFile = tempFile("script");
    const std::string traceFile = tempFile("trace");
    const std::string errFile = tempFile("stderr");
    if (FILE* f = std::fopen(scriptFile.c_str(), "wb")) {
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> argv = {QUIZZARO_BINARY, "--headless", "--script", scriptFile, "--trace", traceFile};
    bool quiet = true;
    for (const auto& a : args) {
        // --loud is used up here and not passed on; it only holds back the --quiet added below.
        if (a == "--loud") quiet = false;
        else argv.push_back(a);
    }
    if (quiet) argv.emplace_back("--quiet");
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_TRUNC);
        if (err >= 0) dup2(err, 2);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        // execv finds the end of the arguments by this null. The pointers before it lead into
        // argv's strings, which must stay unchanged until the call.
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        // Reached only if execv failed. _exit skips the parent's exit handlers and buffered
        // output, which the child holds copies of.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal is reported as a shell does it: 128 plus its number, so signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (FILE* f = std::fopen(traceFile.c_str(), "rb")) {
        std::string text = readFd(fileno(f));
        std::fclose(f);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty()) run.events.push_back(nlohmann::json::parse(line, nullptr, false));
        }
    }
    if (FILE* f = std::fopen(errFile.c_str(), "rb")) {
        run.stderrText = readFd(fileno(f));
        std::fclose(f);
    }
    std::remove(scriptFile.c_str());
    std::remove(traceFile.c_str());
    std::remove(errFile.c_str());
    return run;
}
