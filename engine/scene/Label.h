#pragma once
// A text label in a TrueType font: colour, outline, an optional text box with
// alignment and shrink-to-fit. Its content size is the box when it has one,
// otherwise the measured text.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Label : public Node {
public:
    static Label* createWithTTF(std::string_view text, std::string_view fontFile, float fontSize,
                                Size dimensions = {}, TextHAlign h = TextHAlign::Left,
                                TextVAlign v = TextVAlign::Top);
    Label(std::string_view text, std::string_view fontFile, float fontSize);

    void setString(std::string_view text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    // Another font file for the same text (the text of another language).
    void setFont(std::string_view fontFile);
    void setTextColor(Color4B c);
    [[nodiscard]] Color4B getTextColor() const { return color_; }
    void enableOutline(Color4B color, int width);
    [[nodiscard]] int getOutlineWidth() const { return outlineWidth_; }
    [[nodiscard]] Color4B getOutlineColor() const { return outlineColor_; }
    // A box of zero width means none: the label is as large as its text.
    void setDimensions(float width, float height);
    [[nodiscard]] Size getDimensions() const { return box_; }
    void setOverflow(Overflow o);
    [[nodiscard]] Overflow getOverflow() const { return overflow_; }
    void setAlignment(TextHAlign h, TextVAlign v);
    [[nodiscard]] TextHAlign getHAlign() const { return hAlign_; }
    [[nodiscard]] TextVAlign getVAlign() const { return vAlign_; }
    [[nodiscard]] const std::string& getFontFile() const { return font_; }
    [[nodiscard]] float getFontSize() const { return fontSize_; }

    // The lines and the size they are shown at, after wrapping and shrinking.
    [[nodiscard]] const TextLayout& layout() const;
    [[nodiscard]] Size getContentSize() const override;
    // Changes whenever the text or its style changes (the renderer keeps its
    // rasterised text until then).
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

    // Laid out and drawn again, with the font file as it is now.
    void assetsChanged() override;

    [[nodiscard]] NodeType type() const override { return NodeType::Label; }
    void draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity) override;

private:
    void changed();

    std::string text_;
    std::string font_;
    float fontSize_;
    Color4B color_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    Size box_;
    Overflow overflow_ = Overflow::None;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    std::uint64_t revision_ = 1;
    mutable TextLayout layout_;
    mutable std::uint64_t layoutRevision_ = 0;
};

// The metrics of a font file for layoutText.
TextMetrics fontMetrics(std::string_view fontFile);

}  // namespace engine
