#pragma once
// TrueType fonts by file name: measuring for layout (no display needed) and
// the open font objects the renderer rasterises with. Text with Devanagari
// in it is measured run by run (Script.h) through the engine's shaper;
// text without is measured by SDL_ttf in one piece, as it always was.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/Script.h"
#include "engine/text/Shaper.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT: SDL_ttf's own declaration

namespace engine {

class Fonts {
public:
    static Fonts& instance();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    // The font at a whole point size, or null when the file is missing or
    // unreadable (reported once; measuring then uses rough metrics).
    TTF_Font* font(std::string_view file, int size);
    // Width of one line of UTF-8 text, in the font's units at that size.
    float textWidth(std::string_view file, int size, std::string_view text);
    float lineHeight(std::string_view file, int size);
    // The line's runs shaped at that size (empty when the font is missing).
    std::vector<ShapedRun> shape(std::string_view file, int size, std::string_view line)
    {
        return shaper_.shape(file, size, line);
    }
    void clear();

private:
    Fonts();
    struct Entry {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::unordered_map<std::string, Entry> fonts_;
    std::string scratch_;
    Shaper shaper_;
};

// Sets an SDL_ttf font's shaping script for one run of text and gives the
// font back its default when it goes. A Latin run leaves the font alone, so
// text without Devanagari never calls the setter.
class RunScript {
public:
    RunScript(TTF_Font* font, Script script);
    ~RunScript();
    RunScript(const RunScript&) = delete;
    RunScript& operator=(const RunScript&) = delete;

private:
    TTF_Font* font_ = nullptr;  // null: nothing was set
};

}  // namespace engine
