#pragma once
// A node that shows one image file; its content size is the image's size.

#include <string>
#include <string_view>

#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite with no image and no size.
    static Sprite* create();
    static Sprite* create(std::string_view imageFile);
    Sprite();

    // Shows another image file; the content size follows it.
    void setTexture(std::string_view imageFile);
    [[nodiscard]] const std::string& getImage() const { return image_; }
    // Mirrors the image left to right (not the children).
    void setFlippedX(bool on) { flippedX_ = on; }
    [[nodiscard]] bool isFlippedX() const { return flippedX_; }

    // The image's size again, from its file as it is now.
    void assetsChanged() override;

    [[nodiscard]] NodeType type() const override { return NodeType::Sprite; }
    void draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity) override;

private:
    std::string image_;
    bool flippedX_ = false;
};

}  // namespace engine
