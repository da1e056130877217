#pragma once
// TrueType fonts by file name: measuring for layout (no display needed) and
// the open font objects the renderer rasterises with.

#include <string>
#include <string_view>
#include <unordered_map>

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
    void clear();

private:
    Fonts();
    struct Entry {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::unordered_map<std::string, Entry> fonts_;
    std::string scratch_;
};

}  // namespace engine
