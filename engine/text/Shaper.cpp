/*
 * Shapes a line into positioned glyphs and works out the pixel box of each run. shape() gets a
 * Face from face(), which reads the font file into memory once, keeps it under its name and sets
 * the wanted size. It then passes the line's runs one after another through that Face's single
 * HarfBuzz buffer. Size, buffer and box cache are shared state of the Face, so shaping one font
 * from two threads at once would mix them up.
 */
#include "engine/text/Shaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/assets/Assets.h"

namespace engine {

namespace {

// SDL_ttf's rounding of 26.6 values to whole pixels.
int floor64(long v) { return static_cast<int>((v & -64) / 64); }
// Adding 63 before rounding down rounds up: 65 becomes 128, so 2 pixels, while 64 becomes 127, so
// 1.
int ceil64(long v) { return floor64(v + 63); }

// A glyph's ink box in pixels, from FreeType as SDL_ttf reads it.
struct Box {
    int left = 0, top = 0, width = 0, rows = 0;
};

// Used both for loading ink boxes and for HarfBuzz's advances, so that the two agree on hinting.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

}  // namespace

struct Shaper::Face {
    // FreeType reads from this memory without copying it, so it must stay unchanged as long as the
    // face is open.
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    int size = 0;
    int ascent = 0;  // pixels
    int height = 0;  // pixels
    std::unordered_map<std::uint64_t, Box> boxes;  // (size, glyph)

    ~Face()
    {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
    }

    // The size starts at 0 and face() passes at least 1, so the first call does set it. HarfBuzz
    // must be told through hb_ft_font_changed(), or it would go on with the old scale.
    void setSize(int px)
    {
        if (px == size) return;
        size = px;
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(px) * 64, 0, 0);
        const FT_Fixed scale = face->size->metrics.y_scale;
        ascent = ceil64(FT_MulFix(face->ascender, scale));
        height = ceil64(FT_MulFix(face->ascender - face->descender, scale));
        hb_ft_font_changed(font);
    }

    const Box& box(std::uint32_t glyph)
    {
        // The size fills the upper 32 bits, so boxes of one glyph at several sizes live side by
        // side and survive a size change.
        const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | glyph;
        auto it = boxes.find(key);
        if (it != boxes.end()) return it->second;
        Box b;
        if (FT_Load_Glyph(face, glyph, kLoadFlags) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            b = {slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
                 static_cast<int>(slot->bitmap.rows)};
            // The load flags do not ask for rendering, so the bitmap fields may be empty. The box
            // then comes from the metrics: a bearing of 70 and a width of 100 give minx 1 and maxx
            // 3 (170 rounded up), so 2 pixels.
            if (b.left == 0 && b.top == 0 && b.width == 0 && b.rows == 0) {
                const FT_Glyph_Metrics& m = slot->metrics;
                const int minx = floor64(m.horiBearingX);
                const int maxx = ceil64(m.horiBearingX + m.width);
                const int maxy = floor64(m.horiBearingY);
                const int miny = maxy - ceil64(m.height);
                b = {minx, maxy, maxx - minx, maxy - miny};
            }
        }
        return boxes.emplace(key, b).first->second;
    }
};

Shaper::Shaper() = default;

Shaper::~Shaper()
{
    // The faces must go before the library: FT_Done_FreeType() frees those still open, and ~Face
    // would then release them again.
    clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void Shaper::clear() { faces_.clear(); }

Shaper::Face* Shaper::face(std::string_view file, int size)
{
    std::string key(file);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        std::unique_ptr<Face> f;
        if (library_ == nullptr) {
            FT_Library lib = nullptr;
            if (FT_Init_FreeType(&lib) == 0) library_ = lib;
        }
        auto path = Assets::instance().resolve(file);
        if (library_ && path) {
            std::ifstream in(*path, std::ios::binary);
            auto candidate = std::make_unique<Face>();
            candidate->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!candidate->bytes.empty() &&
                FT_New_Memory_Face(static_cast<FT_Library>(library_), candidate->bytes.data(),
                                   static_cast<FT_Long>(candidate->bytes.size()), 0, &candidate->face) == 0) {
                // The Unicode map SDL_ttf picks: full Unicode first, then the BMP ones.
                FT_CharMap found = nullptr;
                for (int i = 0; i < candidate->face->num_charmaps && !found; ++i) {
                    const FT_CharMap m = candidate->face->charmaps[i];
                    if (m->platform_id == 3 && m->encoding_id == 10) found = m;
                }
                for (int i = 0; i < candidate->face->num_charmaps && !found; ++i) {
                    const FT_CharMap m = candidate->face->charmaps[i];
                    if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
                        (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
                        found = m;
                }
                // HarfBuzz looks characters up through the map selected here. When neither pass
                // finds one, FreeType's own choice stays.
                if (found) FT_Set_Charmap(candidate->face, found);
                candidate->font = hb_ft_font_create_referenced(candidate->face);
                hb_ft_font_set_load_flags(candidate->font, kLoadFlags);
                candidate->buffer = hb_buffer_create();
                f = std::move(candidate);
            } else {
                // Keeps ~Face from closing a face that was never opened.
                candidate->face = nullptr;
                Assets::instance().reportOnce(file, "cannot be opened as a font");
            }
        }
        // A failure is stored as a null entry, so the file is not read again until clear().
        it = faces_.emplace(std::move(key), std::move(f)).first;
    }
    Face* f = it->second.get();
    if (f) f->setSize(std::max(size, 1));
    return f;
}

std::vector<ShapedRun> Shaper::shape(std::string_view file, int size, std::string_view line)
{
    std::vector<ShapedRun> out;
    Face* f = face(file, size);
    if (f == nullptr) return out;
    for (const ScriptRun& run : scriptRuns(line)) {
        ShapedRun shaped;
        shaped.run = run;
        hb_buffer_t* buf = f->buffer;
        // Drops the previous run's text, direction and script, since all runs share this buffer.
        hb_buffer_reset(buf);
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, hb_script_from_string(scriptTag(run.script), 4));
        // The run is handed over as a text of its own, so clusters count from its start. Adding
        // run.begin below turns them into line offsets: cluster 3 in a run starting at byte 6
        // becomes 9.
        hb_buffer_add_utf8(buf, line.data() + run.begin, static_cast<int>(run.length), 0,
                           static_cast<int>(run.length));
        hb_shape(f->font, buf, nullptr, 0);
        unsigned int count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);

        // The box as SDL_ttf computes it for the run's surface.
        int x = 0, y = 0;
        // Starting from the font's full height keeps a run without ink, such as spaces, as tall as
        // the font; ink can only enlarge the box.
        int minx = 0, maxx = 0, miny = 0, maxy = f->height;
        for (unsigned int g = 0; g < count; ++g) {
            shaped.glyphs.push_back({info[g].codepoint, static_cast<std::uint32_t>(run.begin + info[g].cluster),
                                     pos[g].x_advance, pos[g].y_advance, pos[g].x_offset, pos[g].y_offset});
            const Box& b = f->box(info[g].codepoint);
            // The pen stays in 1/64 pixel and is rounded only here: two advances of 100 reach 200,
            // so pixel 3, where rounding each one would give 2.
            const int px = floor64(x + pos[g].x_offset) + b.left;
            const int py = floor64(y + f->ascent * 64 - pos[g].y_offset) - b.top;
            x += pos[g].x_advance;
            y += pos[g].y_advance;
            minx = std::min(minx, px);
            maxx = std::max(maxx, px + b.width);
            miny = std::min(miny, py);
            maxy = std::max(maxy, py + b.rows);
        }
        // Counts the final pen position too, so trailing spaces add to the width although they
        // have no ink.
        maxx = std::max(maxx, floor64(x));
        shaped.width = maxx - minx;
        shaped.height = maxy - miny;
        // Ink left of the pen's start shifts it: minx -2 and maxx 30 give a width of 32 with the
        // pen starting at 2.
        shaped.xStart = minx < 0 ? -minx : 0;
        shaped.yStart = miny < 0 ? -miny : 0;
        out.push_back(std::move(shaped));
    }
    return out;
}

}  // namespace engine
