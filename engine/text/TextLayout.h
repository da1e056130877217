#pragma once
// Line breaking and shrink-to-fit for text labels, apart from any font
// library so that the rules can be tested with simple metrics.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };
// Shrink: the font size steps down until the text fits its box; nothing is cut.
enum class Overflow { None, Shrink };

struct TextMetrics {
    std::function<float(int size, std::string_view line)> width;
    std::function<float(int size)> lineHeight;
};

struct TextLayout {
    int fontSize = 0;
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float lineHeight = 0;
    Size textSize;  // the lines' extent
};

// Lays `text` out at `size`, wrapping inside box.width when it is positive,
// and with Overflow::Shrink stepping the size down until the lines fit the box.
TextLayout layoutText(std::string_view text, int size, Size box, Overflow overflow, const TextMetrics& metrics);

}  // namespace engine
