#pragma once
// Which script shapes which part of a line. Devanagari must be shaped with
// its script set (vowel signs reordered, conjuncts, reph); Latin keeps the
// font's default shaping, with its kerning. A line is cut into runs where the
// script changes; spaces, digits and punctuation belong to no script and join
// the run before them (or, at the start of a line, the first run).
//
// This is the one place that chooses: measuring (Fonts::textWidth, and so
// layout and shrink-to-fit), the engine's shaper and the renderer all cut
// lines with scriptRuns().

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

enum class Script {
    Latin,       // and anything else: the font's default shaping, no script set
    Devanagari,  // shaped with the script "Deva"
};

struct ScriptRun {
    std::size_t begin = 0;   // byte offset in the line
    std::size_t length = 0;  // bytes
    Script script = Script::Latin;
    bool operator==(const ScriptRun&) const = default;
};

// True when the UTF-8 text holds any Devanagari letter or sign. Text without
// any is measured and drawn exactly as it would be without this file.
bool hasDevanagari(std::string_view utf8);

// The runs of one line, in order, covering it whole; one run (or none for an
// empty line) when the script never changes. Bytes that are not valid UTF-8
// stay with the run they fall in.
std::vector<ScriptRun> scriptRuns(std::string_view utf8);

// The name SDL_ttf and HarfBuzz take for a run's script: "Deva", or "Zzzz"
// (unknown: the font's default shaping, what a font starts with).
const char* scriptTag(Script script);

}  // namespace engine
