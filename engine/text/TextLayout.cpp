/*
 * Breaks text into lines using only the metrics the caller passes in. layoutAt() splits the text
 * at newlines, wraps each paragraph and measures the result; layoutText() repeats that whole pass
 * at smaller sizes when shrinking, because the line breaks depend on the size.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

// Returns at least one paragraph: empty text gives one empty line, and "a\n" gives "a" and an
// empty line.
std::vector<std::string_view> splitParagraphs(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

// Greedy word wrap; a word wider than the width keeps a line of its own.
void wrap(std::string_view paragraph, int size, float width, const TextMetrics& m, std::vector<std::string>& lines)
{
    if (width <= 0 || m.width(size, paragraph) <= width) {
        lines.emplace_back(paragraph);
        return;
    }
    std::string line;
    std::size_t pos = 0;
    // With one unit per character and a width of 5, "aa bb cc" becomes "aa bb" and "cc". The last
    // word sets sp to the paragraph's size, so pos passes the end and the loop stops.
    while (pos <= paragraph.size()) {
        std::size_t sp = paragraph.find(' ', pos);
        if (sp == std::string_view::npos) sp = paragraph.size();
        const std::string_view word = paragraph.substr(pos, sp - pos);
        if (line.empty()) {
            line.assign(word);
        } else {
            std::string candidate = line + " " + std::string(word);
            if (m.width(size, candidate) <= width) line = std::move(candidate);
            else {
                lines.push_back(std::move(line));
                line.assign(word);
            }
        }
        pos = sp + 1;
    }
    lines.push_back(std::move(line));
}

TextLayout layoutAt(std::string_view text, int size, float wrapWidth, const TextMetrics& m)
{
    TextLayout l;
    l.fontSize = size;
    for (std::string_view para : splitParagraphs(text)) wrap(para, size, wrapWidth, m, l.lines);
    l.lineHeight = m.lineHeight(size);
    float w = 0;
    for (const auto& line : l.lines) {
        const float lw = m.width(size, line);
        l.lineWidths.push_back(lw);
        w = std::max(w, lw);
    }
    l.textSize = Size(w, l.lineHeight * static_cast<float>(l.lines.size()));
    return l;
}

}  // namespace

TextLayout layoutText(std::string_view text, int size, Size box, Overflow overflow, const TextMetrics& metrics)
{
    size = std::max(size, 1);
    TextLayout l = layoutAt(text, size, box.width, metrics);
    if (overflow != Overflow::Shrink || box.width <= 0) return l;
    // The 0.01 absorbs float rounding, and a height of zero or less sets no limit. Two lines of
    // 1.2 times the size in a box 50 high step from 24 (57.6) down to 20 (48), as 21 still needs
    // 50.4.
    const auto fits = [&](const TextLayout& t) {
        return t.textSize.width <= box.width + 0.01f && (box.height <= 0 || t.textSize.height <= box.height + 0.01f);
    };
    while (!fits(l) && l.fontSize > 1) l = layoutAt(text, l.fontSize - 1, box.width, metrics);
    // At size 1 the layout is returned even if it still does not fit.
    return l;
}

}  // namespace engine
