#pragma once
// The headless driver's input script: one timed command a line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

enum class Verb { Tap, Down, Move, Up, Key, Pad, Background, Foreground, Dialog, VideoClosed, Dump, Screenshot, End };

// What a key or pad line presses: the back key, a focus move, activation of
// the focused node, or a node's shortcut key.
enum class Press { Back, Next, Previous, Up, Down, Left, Right, Activate, Shortcut };

struct ScriptLine {
    int lineNumber = 0;  // 1-based, in the file
    double time = 0;
    Verb verb = Verb::End;
    std::string verbText;
    std::vector<std::string> args;  // as written
    float x = 0, y = 0;             // tap, down, move, up
    Press press = Press::Back;      // key, pad
    char shortcut = 0;              // Press::Shortcut: '1'..'4', 'a'..'d'
};

struct ScriptError {
    int lineNumber = 0;
    std::string message;
};

// Parses and checks the whole script before anything runs.
std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, ScriptError* error);

// The words of the key and pad verbs; false for any other.
bool keyWord(std::string_view word, Press& press, char& shortcut);
bool padWord(std::string_view word, Press& press);

// A decimal number in full: digits with an optional sign, point and exponent.
std::optional<double> parseNumber(std::string_view s);

}  // namespace headless
