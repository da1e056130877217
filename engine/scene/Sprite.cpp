/*
 * Keeps a node's content size in step with the image it names and hands that image to the render
 * context when the node is on screen; an empty name means size zero and nothing drawn.
 */
#include "engine/scene/Sprite.h"

#include "engine/assets/Assets.h"
#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create() { return makeAutoreleased<Sprite>(); }

Sprite* Sprite::create(std::string_view imageFile)
{
    Sprite* s = create();
    s->setTexture(imageFile);
    return s;
}

void Sprite::setTexture(std::string_view imageFile)
{
    image_ = std::string(imageFile);
    setContentSize(image_.empty() ? Size{} : Assets::instance().imageSize(image_));
}

void Sprite::assetsChanged()
{
    // An empty name has no file to measure, so the size is left alone.
    if (!image_.empty()) setContentSize(Assets::instance().imageSize(image_));
    Node::assetsChanged();
}

void Sprite::draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity)
{
    if (image_.empty()) return;
    const Size size = getContentSize();
    if (!onScreen(world, size, Director::instance().getWinSize())) return;
    ctx.drawImage(image_, world, size, flippedX_, opacity);
}

}  // namespace engine
