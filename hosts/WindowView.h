#pragma once
// How an SDL window's points reach the game: the director's view follows the
// renderer's output size, and window points (or SDL's 0..1 finger points)
// become design coordinates through it. The desktop window and the page share
// this.

#include "engine/core/Math.h"

struct SDL_Window;
struct SDL_Renderer;

struct WindowView {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    // Tells the director's view the output's size in pixels.
    void resized() const;
    // A point in window coordinates; they differ from output pixels on
    // high-density screens.
    [[nodiscard]] engine::Vec2 fromWindow(float windowX, float windowY) const;
    // A point in 0..1 of the window, as SDL gives finger positions.
    [[nodiscard]] engine::Vec2 fromNormalised(float x, float y) const;
};
