#pragma once
// The desktop program: the game in a window with sound, played with the
// mouse, a touch screen and the keyboard, and optionally a script played
// over it in real time.

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    bool fullscreen = false;
    int width = 1136, height = 640;  // the window's size at start
    std::string assets;              // empty: found next to the program
    std::string settings;            // empty: the user's default settings file
    std::string script;              // empty: none
    std::string javaMissing;         // static Java methods to stand in as missing, "a,b"
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Parses the command line (without the program name); nothing, and a
// message naming the option, when it is bad.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

int runFromCommandLine(int argc, char** argv);

}  // namespace desktop
