/*
 * Keeps one open SDL_ttf font per file name and measures text with it. Both measuring methods call
 * font() first, which opens the file on demand and sets the size; when it gives null they fall
 * back on rough numbers. The font object is shared, so a pointer from font() keeps its size only
 * until the same file is asked for at another one.
 */
#include "engine/text/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/assets/Assets.h"

namespace engine {

Fonts& Fonts::instance()
{
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts()
{
    if (TTF_WasInit() == 0) TTF_Init();
}

Fonts::~Fonts() { clear(); }

// Closes the fonts, so pointers handed out by font() dangle afterwards. Failed entries go too, and
// their files are tried again.
void Fonts::clear()
{
    for (auto& [name, e] : fonts_) {
        if (e.font) TTF_CloseFont(e.font);
    }
    fonts_.clear();
    shaper_.clear();
}

TTF_Font* Fonts::font(std::string_view file, int size)
{
    if (size < 1) size = 1;
    // Awaited (another file of that name is on its way): no font until it
    // is there, even one opened before.
    if (Assets::instance().awaited(file)) return nullptr;
    std::string key(file);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        Entry e;
        if (auto path = Assets::instance().resolve(file)) {
            e.font = TTF_OpenFont(path->string().c_str(), size);
            if (e.font == nullptr) Assets::instance().reportOnce(file, "cannot be opened as a font");
            e.size = size;
        }
        // A failed open is stored as a null entry, so the file is not tried again until clear().
        it = fonts_.emplace(std::move(key), e).first;
    }
    Entry& e = it->second;
    if (e.font && e.size != size) {
        TTF_SetFontSize(e.font, size);
        e.size = size;
    }
    return e.font;
}

namespace {
std::size_t utf8Length(std::string_view s)
{
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped: "é" is C3 A9 and counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}
}  // namespace

float Fonts::textWidth(std::string_view file, int size, std::string_view text)
{
    TTF_Font* f = font(file, size);
    if (f == nullptr) return 0.55f * static_cast<float>(size) * static_cast<float>(utf8Length(text));
    if (hasDevanagari(text)) {
        const std::vector<ShapedRun> shaped = shaper_.shape(file, std::max(size, 1), text);
        int total = 0;
        for (const ShapedRun& r : shaped) total += r.width;
        if (!shaped.empty()) return static_cast<float>(total);
        // The shaper could not read the font: SDL_ttf measures run by run.
        for (const ScriptRun& r : scriptRuns(text)) {
            // Lives for one pass of the loop, so the font is back on its default script before the
            // next run.
            RunScript script(f, r.script);
            scratch_.assign(text.substr(r.begin, r.length));
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) == 0) total += w;
        }
        return static_cast<float>(total);
    }
    scratch_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

RunScript::RunScript(TTF_Font* font, Script script)
{
    if (font == nullptr || script == Script::Latin) return;
    if (TTF_SetFontScriptName(font, scriptTag(script)) == 0) font_ = font;
}

RunScript::~RunScript()
{
    if (font_) TTF_SetFontScriptName(font_, scriptTag(Script::Latin));
}

float Fonts::lineHeight(std::string_view file, int size)
{
    TTF_Font* f = font(file, size);
    if (f == nullptr) return 1.2f * static_cast<float>(size);
    return static_cast<float>(TTF_FontHeight(f));
}

}  // namespace engine
