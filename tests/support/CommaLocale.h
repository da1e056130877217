#pragma once
// For tests that must hold whatever the process's locale is.

#include <filesystem>
#include <optional>
#include <string>

// A locale whose decimal point is ',' (as a German session's), built with
// localedef into a folder of its own and chosen for LC_NUMERIC, as a JVM
// started with such a LANG leaves the process. Everything else stays as it was.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Empty when the locale is in force, else why it is not.
    [[nodiscard]] const std::string& why() const { return why_; }

private:
    std::filesystem::path dir_;
    std::string previous_;
    std::optional<std::string> oldLocPath_;
    std::string why_;
};
