/*
 * Builds a small comma-decimal locale in a temporary folder, points LOCPATH at it and switches
 * LC_NUMERIC over for the object's lifetime. The constructor doesn't throw for a missing tool or a
 * failed build but leaves the reason in why_, so a test should read that first. The destructor
 * puts the earlier locale back and deletes the folder.
 */
#include "tests/support/CommaLocale.h"

#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

CommaLocale::CommaLocale()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quizzaro-locale-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        why_ = "mkdtemp failed";
        return;
    }
    dir_ = pattern;
    const fs::path localedef = "/usr/bin/localedef";
    if (!fs::exists(localedef)) {
        why_ = "no localedef (Debian's libc-bin) to build a comma-decimal locale with";
        return;
    }
    // Its own character map and definition: the machine needs no
    // locale sources (Debian's "locales" package) for this.
    {
        std::ofstream charmap(dir_ / "ascii.charmap");
        charmap << "<code_set_name> ASCII\n<mb_cur_max> 1\n<mb_cur_min> 1\nCHARMAP\n";
        // Maps each ASCII code to its own byte: 65 gives "<U0041> /x41". The enclosing block
        // closes both files, so they are fully written before localedef reads them.
        for (int c = 0; c < 128; ++c) {
            char line[32];
            std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
            charmap << line;
        }
        charmap << "END CHARMAP\n";
        std::ofstream source(dir_ / "comma.def");
        source << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    }
    const std::string command = localedef.string() + " --quiet -c -f " + (dir_ / "ascii.charmap").string() + " -i " +
                                (dir_ / "comma.def").string() + " " + (dir_ / "xx_XX").string() + " >/dev/null 2>&1";
    // localedef exits 1 after its warnings about the categories left
    // out; the locale is written all the same (-c).
    static_cast<void>(std::system(command.c_str()));
    if (const char* old = std::getenv("LOCPATH")) oldLocPath_ = old;
    ::setenv("LOCPATH", dir_.c_str(), 1);
    // A null name only asks; the answer is copied because a later setlocale may overwrite it.
    previous_ = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "xx_XX") == nullptr) why_ = "localedef built no usable locale in " + dir_.string();
}
CommaLocale::~CommaLocale()
{
    if (!previous_.empty()) std::setlocale(LC_NUMERIC, previous_.c_str());
    if (oldLocPath_) ::setenv("LOCPATH", oldLocPath_->c_str(), 1);
    else ::unsetenv("LOCPATH");
    // With an error code, a failed removal can't throw out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}
