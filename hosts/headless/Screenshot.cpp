/*
 * Renders the Director's current frame into a memory surface and writes that surface as PNG. The
 * constructor does all the SDL setup and, when a step fails, keeps the error text and leaves
 * context_ empty. Each save then checks context_ before drawing.
 */
#include "hosts/headless/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "engine/director/Director.h"
#include "engine/render/PngWriter.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace headless {

namespace {

constexpr int kWidth = 1136, kHeight = 640;

// A software renderer drawing into memory: no display, no window, no GPU.
// Made at the first screenshot of a run and kept, with its textures, for
// the others.
class Offscreen {
public:
    Offscreen()
    {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (surface_ == nullptr) {
            error_ = SDL_GetError();
            return;
        }
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_ == nullptr) {
            error_ = SDL_GetError();
            return;
        }
        context_ = std::make_unique<engine::SdlRenderer>(renderer_);
    }
    ~Offscreen()
    {
        // Torn down in reverse order of creation: the context draws through renderer_, which draws
        // into surface_.
        context_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    bool save(const std::string& file, std::string* error)
    {
        if (!context_) {
            if (error) *error = "cannot make the offscreen target: " + error_;
            return false;
        }
        context_->drawFrame(engine::Director::instance());
        // SDL may still hold batched draw commands; they must land in the surface before its
        // pixels are read.
        SDL_RenderFlush(renderer_);
        return engine::writePng(surface_, file, error);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> context_;
    std::string error_;
};

}  // namespace

bool saveScreenshot(const std::string& file, std::string* error)
{
    // Built once, so a failed setup is not retried and later calls report the same error.
    static Offscreen offscreen;
    return offscreen.save(file, error);
}

}  // namespace headless
