#pragma once
// Runs the real program headless, as outside checks do, and reads its trace.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct HeadlessRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;  // the trace, one object per line
    std::string stderrText;

    // Events of one kind, in order.
    [[nodiscard]] std::vector<nlohmann::json> of(const std::string& ev) const;
    // Times of the events of kind `ev` whose `field` equals `value`.
    [[nodiscard]] std::vector<double> timesOf(const std::string& ev, const std::string& field,
                                              const nlohmann::json& value) const;
    // Log lines' texts.
    [[nodiscard]] std::vector<std::string> logs() const;
    // The nodes of the n-th dump (0-based).
    [[nodiscard]] nlohmann::json dump(std::size_t n = 0) const;
};

// `script` is passed on standard input; `args` come after --headless
// (--script - and --quiet are added).
HeadlessRun runHeadless(const std::string& script, const std::vector<std::string>& args = {});

// The path of a fresh temporary folder for one test.
std::string tempFolder();
