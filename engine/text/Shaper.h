#pragma once
// The engine's own view of shaped text: HarfBuzz over FreeType, set up as
// SDL_ttf sets up the fonts it rasterises with (same size, hinting and load
// flags), run by run with the scripts of scriptRuns(). It gives what SDL_ttf
// keeps to itself: the glyph ids and advances of each run, and each run's
// pixel box as SDL_ttf measures and renders it (the width is TTF_SizeUTF8's
// for that run with its script set). Measuring Devanagari text goes through
// here; the renderer uses the boxes to put runs side by side on a baseline.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/Script.h"

namespace engine {

struct ShapedGlyph {
    std::uint32_t glyph = 0;    // glyph id in the font
    std::uint32_t cluster = 0;  // byte offset in the line of the text it shows
    int xAdvance = 0, yAdvance = 0, xOffset = 0, yOffset = 0;  // 1/64 pixel
};

struct ShapedRun {
    ScriptRun run;
    std::vector<ShapedGlyph> glyphs;
    // The run's surface alone, without outline, in whole pixels: its size
    // and where the pen starts in it (xStart) and how far below its top the
    // font's ascent line lies (yStart: above zero when ink rises above it).
    int width = 0, height = 0, xStart = 0, yStart = 0;
};

class Shaper {
public:
    Shaper();
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // One line of UTF-8 text in the font file at a pixel size, run by run;
    // empty when the font cannot be read (reported once) or the line is empty.
    std::vector<ShapedRun> shape(std::string_view file, int size, std::string_view line);
    void clear();

private:
    struct Face;
    Face* face(std::string_view file, int size);
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
    void* library_ = nullptr;  // FT_Library
};

}  // namespace engine
