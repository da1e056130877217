/*
 * Gives the director's view the renderer's output size in pixels, and turns window points or 0..1
 * positions into that view's coordinates, with fromNormalised going through fromWindow.
 */
#include "hosts/WindowView.h"

#include <SDL.h>

#include <algorithm>

#include "engine/director/Director.h"

void WindowView::resized() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (auto* view = engine::Director::instance().getView()) {
        view->setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    }
}

engine::Vec2 WindowView::fromWindow(float windowX, float windowY) const
{
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    // In a window 1000 wide with an output of 2000 pixels, windowX 100 becomes 200; max keeps a
    // zero window size from dividing.
    const engine::Vec2 px{windowX * static_cast<float>(pw) / static_cast<float>(std::max(ww, 1)),
                          windowY * static_cast<float>(ph) / static_cast<float>(std::max(wh, 1))};
    if (auto* view = engine::Director::instance().getView()) return view->pixelsToView(px);
    return px;
}

engine::Vec2 WindowView::fromNormalised(float x, float y) const
{
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    return fromWindow(x * static_cast<float>(ww), y * static_cast<float>(wh));
}
