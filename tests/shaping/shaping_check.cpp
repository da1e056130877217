// Checks the engine's shaping of Hindi text, natively and built to
// WebAssembly under node: for each line of a table, the runs the engine cuts
// it into (printed for check.sh, which compares their glyphs with hb-shape's),
// and at several sizes that the engine's shaper measures each run as SDL_ttf
// does with the run's script set, and a whole line as the renderer joins it.
//
// usage: quizzaro_shaping_check ASSETS_DIR FONT_FILE TABLE
// Prints "run<TAB>script<TAB>text<TAB>[glyph|...]" per run and "FAIL ..."
// per mismatch; exit status 1 on any.
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/text/Fonts.h"
#include "engine/text/Script.h"

using namespace engine;

namespace {

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR FONT_FILE TABLE\n", argv[0]);
        return 2;
    }
    Assets::instance().setSearchPaths({argv[1]});
    const std::string file = argv[2];
    std::ifstream table(argv[3]);
    if (!table) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 2;
    }
    Fonts& fonts = Fonts::instance();
    if (fonts.font(file, 44) == nullptr) {
        std::fprintf(stderr, "cannot open %s in %s\n", file.c_str(), argv[1]);
        return 2;
    }
    int failed = 0, checked = 0;
    const auto fail = [&](const std::string& what) {
        ++failed;
        std::printf("FAIL %s\n", what.c_str());
    };
    std::string row;
    while (std::getline(table, row)) {
        if (row.empty() || row[0] == '#') continue;
        const std::vector<std::string> expected = split(row);
        std::string line;
        for (const auto& part : expected) line += part;

        // Where the runs are cut.
        const std::vector<ShapedRun> shaped = fonts.shape(file, 44, line);
        ++checked;
        bool cut = shaped.size() == expected.size();
        for (std::size_t i = 0; cut && i < shaped.size(); ++i) {
            cut = line.substr(shaped[i].run.begin, shaped[i].run.length) == expected[i];
        }
        if (!cut) {
            std::string got;
            for (const auto& r : shaped) got += "[" + line.substr(r.run.begin, r.run.length) + "]";
            fail("\"" + line + "\" is cut into runs " + got);
        }
        for (const ShapedRun& r : shaped) {
            std::string ids;
            for (const ShapedGlyph& g : r.glyphs) ids += (ids.empty() ? "" : "|") + std::to_string(g.glyph);
            std::printf("run\t%s\t%s\t[%s]\n", scriptTag(r.run.script), line.substr(r.run.begin, r.run.length).c_str(),
                        ids.c_str());
        }

        // The shaper's boxes are SDL_ttf's, run by run, at sizes the game uses.
        for (int size : {16, 26, 33, 44, 57}) {
            TTF_Font* font = fonts.font(file, size);
            int joined = 0;
            for (const ShapedRun& r : fonts.shape(file, size, line)) {
                const std::string text = line.substr(r.run.begin, r.run.length);
                int w = 0, h = 0;
                {
                    RunScript script(font, r.run.script);
                    TTF_SizeUTF8(font, text.c_str(), &w, &h);
                }
                joined += w;
                ++checked;
                if (w != r.width || h != r.height) {
                    fail("\"" + text + "\" at " + std::to_string(size) + " px: the shaper measures " +
                         std::to_string(r.width) + "x" + std::to_string(r.height) + ", SDL_ttf " + std::to_string(w) +
                         "x" + std::to_string(h));
                }
            }
            ++checked;
            const float measured = fonts.textWidth(file, size, line);
            if (measured != static_cast<float>(joined)) {
                fail("\"" + line + "\" at " + std::to_string(size) + " px is measured " + std::to_string(measured) +
                     " wide, its runs are " + std::to_string(joined));
            }
        }
    }
    std::printf("checks\t%d\t%d\n", checked - failed, failed);
    fonts.clear();
    return failed == 0 ? 0 : 1;
}
