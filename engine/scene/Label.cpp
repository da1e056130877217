/*
 * Turns a label's text and style into measured lines on demand. Changes to either go through
 * changed(), which gives the label a new revision; layout() lays out again only when its cached
 * result was made from another revision. getContentSize() uses that layout when the box does not
 * fix both dimensions, so new text can also shift the anchor offset that Node derives from the
 * size.
 */
#include "engine/scene/Label.h"

#include <cmath>

#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/text/Fonts.h"

namespace engine {

TextMetrics fontMetrics(std::string_view fontFile)
{
    // The lambdas own a copy of the name, because the view may no longer be valid when they are
    // called.
    std::string file(fontFile);
    return TextMetrics{
        [file](int size, std::string_view line) { return Fonts::instance().textWidth(file, size, line); },
        [file](int size) { return Fonts::instance().lineHeight(file, size); },
    };
}

Label::Label(std::string_view text, std::string_view fontFile, float fontSize)
    : text_(text), font_(fontFile), fontSize_(fontSize)
{
    setAnchorPoint({0.5f, 0.5f});
    changed();
}

Label* Label::createWithTTF(std::string_view text, std::string_view fontFile, float fontSize, Size dimensions,
                            TextHAlign h, TextVAlign v)
{
    // The fields below are set without changed(): nothing has laid the label out yet, so the
    // constructor's revision still covers them.
    Label* l = makeAutoreleased<Label>(text, fontFile, fontSize);
    l->box_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    return l;
}

namespace {
// Revisions are unique across all labels, so that a renderer keying its text
// by label address cannot mistake a new label at a reused address for an old one.
std::uint64_t g_lastRevision = 0;
}  // namespace

// The counter is raised before use, so no label gets 0, the initial layoutRevision_, and the first
// layout() call always measures.
void Label::changed() { revision_ = ++g_lastRevision; }

void Label::assetsChanged()
{
    changed();
    Node::assetsChanged();
}

void Label::setString(std::string_view text)
{
    if (text == text_) return;
    text_ = std::string(text);
    changed();
}

void Label::setFont(std::string_view fontFile)
{
    if (fontFile == font_) return;
    font_ = std::string(fontFile);
    changed();
}

void Label::setTextColor(Color4B c)
{
    if (c == color_) return;
    color_ = c;
    changed();
}

void Label::enableOutline(Color4B color, int width)
{
    outlineColor_ = color;
    outlineWidth_ = width;
    changed();
}

void Label::setDimensions(float width, float height)
{
    box_ = Size(width, height);
    changed();
}

void Label::setOverflow(Overflow o)
{
    overflow_ = o;
    changed();
}

void Label::setAlignment(TextHAlign h, TextVAlign v)
{
    hAlign_ = h;
    vAlign_ = v;
    changed();
}

const TextLayout& Label::layout() const
{
    if (layoutRevision_ != revision_) {
        // Rounds to the nearest whole size, halves upwards: 23.5 is laid out at 24.
        const int size = static_cast<int>(std::lround(fontSize_));
        layout_ = layoutText(text_, size, box_, overflow_, fontMetrics(font_));
        layoutRevision_ = revision_;
    }
    return layout_;
}

Size Label::getContentSize() const
{
    // A 300 by 0 box reports 300 by the text's height; a 0 by 50 box is ignored and the measured
    // text size is reported.
    if (box_.width > 0 && box_.height > 0) return box_;
    const TextLayout& l = layout();
    if (box_.width > 0) return Size(box_.width, l.textSize.height);
    return l.textSize;
}

void Label::draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity)
{
    if (text_.empty()) return;
    if (!onScreen(world, getContentSize(), Director::instance().getWinSize())) return;
    ctx.drawLabel(*this, world, opacity);
}

}  // namespace engine
