/*
 * Paints the top dialog over the frame the game has already drawn. draw runs each frame: it
 * rebuilds the text labels when the dialog's id or panel differs from those last built, then fills
 * rectangles from back to front and puts the text on top. Positions come from the dialog's stored
 * layout in design units with y up; a local helper turns them into output pixels with y down. With
 * no dialog open, draw drops the labels and paints nothing.
 */
#include "hosts/desktop/WindowDialogView.h"

#include <cmath>

#include "engine/render/sdl/SdlRenderer.h"
#include "hosts/desktop/WindowDialog.h"

namespace desktop {

namespace {

// The game's palette (assets/source/svgkit.py).
constexpr SDL_Color kNavy{0x07, 0x0a, 0x2c, 255};
constexpr SDL_Color kIndigo{0x10, 0x10, 0x4a, 255};
constexpr SDL_Color kIndigoLight{0x1c, 0x1a, 0x6a, 255};
constexpr SDL_Color kBlue{0x1f, 0x5f, 0xff, 255};
constexpr SDL_Color kBlueGloss{0x3a, 0x78, 0xff, 255};
constexpr SDL_Color kIndigoGloss{0x26, 0x24, 0x80, 255};
constexpr SDL_Color kGold{0xff, 0xcc, 0x33, 255};
constexpr SDL_Color kGoldDeep{0xe0, 0x8a, 0x00, 255};
constexpr engine::Color4B kTitleColour{0xff, 0xcc, 0x33, 255};
constexpr engine::Color4B kTextColour{255, 255, 255, 255};
// How dark the game gets behind a dialog.
constexpr Uint8 kDim = 150;
// Design units: the panel's frame and glow, a button's frame, the rule under the title.
constexpr float kFrame = 3, kGlow = 6, kButtonFrame = 3, kRule = 2;
// Space between a button's edge and its text box on every side.
constexpr float kLabelInset = 12;

engine::Label* makeLabel(const std::string& text, float size, const engine::Rect& box, engine::Color4B colour)
{
    engine::Label* l = engine::Label::createWithTTF(text, dialogFont(text), size, box.size,
                                                    engine::TextHAlign::Center, engine::TextVAlign::Center);
    // Text too large for its box is made smaller, which is how a message beyond the layout's line
    // limit still fits.
    l->setOverflow(engine::Overflow::Shrink);
    l->setTextColor(colour);
    return l;
}

// A negative amount grows the rectangle instead: by = -6 turns a width of 640 into 652 and moves
// the origin out by 6.
engine::Rect inset(const engine::Rect& r, float by)
{
    return {r.minX() + by, r.minY() + by, r.size.width - 2 * by, r.size.height - 2 * by};
}

}  // namespace

// Needs an open dialog, as it reads the top of the stack.
void WindowDialogView::build(const WindowDialog& dialog)
{
    const WindowDialog::Layout& l = dialog.layout();
    const OpenDialog& d = dialog.top();
    // The id and panel are what draw compares to decide whether these labels still fit.
    shownId_ = d.id;
    shownPanel_ = l.panel;
    title_ = d.title.empty() ? nullptr : makeLabel(d.title, l.titleSize, l.title, kTitleColour);
    message_ = d.message.empty() ? nullptr : makeLabel(d.message, l.messageSize, l.message, kTextColour);
    labels_.clear();
    for (std::size_t i = 0; i < dialog.buttons().size(); ++i) {
        const engine::Rect box = inset(l.buttons[i], kLabelInset);
        labels_.emplace_back(makeLabel(dialog.buttons()[i].label, l.labelSize, box, kTextColour));
    }
}

// Forgetting the id and panel along with the labels makes the next dialog build its own, even if
// it reuses the last one's id.
void WindowDialogView::clear()
{
    shownId_.clear();
    shownPanel_ = {};
    title_ = nullptr;
    message_ = nullptr;
    labels_.clear();
}

void WindowDialogView::draw(engine::SdlRenderer& context, SDL_Renderer* renderer, const WindowDialog& dialog)
{
    if (!dialog.isOpen()) {
        clear();
        return;
    }
    const WindowDialog::Layout& l = dialog.layout();
    // A new design size moves the panel without changing the id, so both are compared. In other
    // frames the labels are reused.
    const bool moved = l.panel.origin.x != shownPanel_.origin.x || l.panel.origin.y != shownPanel_.origin.y ||
                       l.panel.size.width != shownPanel_.size.width || l.panel.size.height != shownPanel_.size.height;
    if (dialog.top().id != shownId_ || moved) build(dialog);

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const float sx = context.scaleX(), sy = context.scaleY();
    // The output height in design units: 1280 pixels at scale 2 are 640. A scale of zero gives 0
    // instead of a division by zero.
    const float designHeight = sy > 0 ? static_cast<float>(outH) / sy : 0;
    const auto fill = [&](const engine::Rect& r, SDL_Color c) {
        // Edges are rounded, not sizes, so rectangles that share an edge in design units meet on
        // the same pixel without a gap.
        const float x0 = std::round(r.minX() * sx), x1 = std::round(r.maxX() * sx);
        // Flips y: with a height of 640 and scale 2, a top edge at 100 lands on pixel row (640 -
        // 100) * 2 = 1080.
        const float y0 = std::round((designHeight - r.maxY()) * sy), y1 = std::round((designHeight - r.minY()) * sy);
        const SDL_FRect px{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &px);
    };

    // The game, dimmed; the panel's soft gold glow.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Black at alpha 150 of 255 leaves about 41% of the game's brightness over the whole output.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, kDim);
    SDL_RenderFillRect(renderer, nullptr);
    // Three faint rectangles reach 6, 4 and 2 units beyond the panel. They overlap, so the glow is
    // one layer thick at its outer rim and three next to the frame.
    for (int i = 3; i >= 1; --i) {
        fill(inset(l.panel, -kGlow * static_cast<float>(i) / 3), SDL_Color{kGoldDeep.r, kGoldDeep.g, kGoldDeep.b, 40});
    }

    // The panel: a gold frame around navy, the title on an indigo band over a gold rule.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    fill(l.panel, kGold);
    // The frame is what remains of the gold fill around this smaller one, so the order of the two
    // matters.
    fill(inset(l.panel, kFrame), kNavy);
    if (title_) {
        // Halfway between the title's bottom and the message's top; the layout's gap of 34 puts
        // the rule 17 units below the title.
        const float ruleY = l.title.minY() - (l.title.minY() - l.message.maxY()) / 2;
        const float bandLeft = l.panel.minX() + kFrame;
        const float bandTop = l.panel.maxY() - kFrame;
        fill(engine::Rect(bandLeft, ruleY, l.panel.size.width - 2 * kFrame, bandTop - ruleY), kIndigo);
        // Drawn after the band, with half its thickness on either side of the band's lower edge.
        fill(engine::Rect(bandLeft, ruleY - kRule / 2, l.panel.size.width - 2 * kFrame, kRule), kGoldDeep);
    }

    // The buttons: gold-framed, the focused one lit blue, each with a
    // lighter upper half as the game's glossy buttons have.
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        const bool focused = static_cast<int>(i) == dialog.focus();
        const bool pressed = static_cast<int>(i) == dialog.pressed();
        fill(l.buttons[i], focused ? kGold : kGoldDeep);
        const engine::Rect face = inset(l.buttons[i], kButtonFrame);
        // Pressed comes before focused, because a press also moves the focus to its button and
        // would otherwise show as blue.
        fill(face, pressed ? kIndigo : focused ? kBlue : kIndigoLight);
        if (!pressed) {
            const float half = std::round(face.size.height / 2);
            // y points up, so the upper half starts at the top edge minus half: a face 62 - 2 * 3
            // = 56 high gets 28 units of gloss.
            fill(engine::Rect(face.minX(), face.maxY() - half, face.size.width, half),
                 focused ? kBlueGloss : kIndigoGloss);
        }
    }

    // Moves a label's own origin to the lower left corner of its box, without scaling.
    const auto at = [](const engine::Rect& r) { return engine::Affine{1, 0, 0, 1, r.minX(), r.minY()}; };
    if (title_) context.drawLabel(*title_, at(l.title), 255);
    if (message_) context.drawLabel(*message_, at(l.message), 255);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        // The inset must match the one build sized the label with, or the text sits off centre on
        // its button.
        context.drawLabel(*labels_[i], at(inset(l.buttons[i], kLabelInset)), 255);
    }
    // Focus is -1 for a dialog without buttons, which would be no valid index.
    if (dialog.focus() >= 0) context.drawHighlight(l.buttons[static_cast<std::size_t>(dialog.focus())]);
}

}  // namespace desktop
