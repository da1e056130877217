// The game in a web page: the browser's per-frame callback runs the same
// fixed-step clock as the desktop window, the canvas is laid out by the page
// (index.html), and every trace event goes to the console as one JSON line.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/sdl/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/settings/TextSettings.h"
#include "hosts/SdlInput.h"
#include "hosts/Session.h"
#include "hosts/WindowView.h"
#include "hosts/headless/TraceWriter.h"
#include "hosts/web/WebJava.h"
#include "hosts/web/WebStorage.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
// At most this many steps for one drawn frame: after a stall (a hidden tab
// gets no frames) the game goes on from now rather than racing.
constexpr int kMaxStepsPerFrame = 5;
// Touch ids: the mouse, and the first finger.
constexpr int kMouseTouch = 0;
constexpr int kFingerTouch = 1;
// Browsers follow a touch with mouse events of their own; a real mouse is
// believed again only this long after the last touch.
constexpr double kTouchMouseSeconds = 1.0;
constexpr const char* kSettingsKey = "quizzaro.settings";

// clang-format off
EM_JS(int, audioRunning, (), {
    var sdl = Module["SDL2"];
    return sdl && sdl.audioContext && sdl.audioContext.state === "running" ? 1 : 0;
});
EM_JS(void, pageReady, (), { quizzaroPage.ready(); });
EM_JS(void, pageFirstFrame, (), { quizzaroPage.firstFrame(); });
EM_JS(void, pageEnded, (), { quizzaroPage.ended(); });
EM_JS(void, pageSay, (const char* text), { console.log("page: " + UTF8ToString(text)); });
// clang-format on

double seconds() { return emscripten_get_now() / 1000.0; }

class WebHost {
public:
    bool open();
    void frame();

    void answerDialog(const char* id, int which)
    {
        if (java_ != nullptr && id != nullptr) java_->dialogAnswered(id, which);
    }

private:
    void handle(const SDL_Event& e);
    void step();
    void resized() const { view().resized(); }
    void toBackground();
    void toForeground();
    void finish();
    [[nodiscard]] WindowView view() const { return {window_, renderer_}; }
    [[nodiscard]] engine::Vec2 viewPoint(float windowX, float windowY) const { return view().fromWindow(windowX, windowY); }
    [[nodiscard]] engine::Vec2 viewPointNormalised(float x, float y) const { return view().fromNormalised(x, y); }
    [[nodiscard]] bool mouseBelieved() const { return seconds() - lastTouch_ >= kTouchMouseSeconds; }

    friend EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent*, void*);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> context_;
    SdlInput input_;
    std::unique_ptr<headless::TraceWriter> trace_;
    engine::MixerAudio* audio_ = nullptr;
    WebJava* java_ = nullptr;
    bool background_ = false;
    bool mouseDown_ = false;
    std::optional<SDL_FingerID> finger_;
    double lastTouch_ = -1e9;
    double last_ = 0;
    double owed_ = 0;
    std::uint64_t steps_ = 0;
    bool drawn_ = false;
    bool audioStarted_ = false;
    bool ended_ = false;
};

WebHost* g_host = nullptr;

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    if (g_host == nullptr || g_host->ended_) return EM_FALSE;
    if (e->hidden) g_host->toBackground();
    else g_host->toForeground();
    std::fflush(stdout);
    return EM_FALSE;
}

bool WebHost::open()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touches come as finger events only, the mouse as mouse events only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "quizzaro: cannot start SDL (%s)\n", SDL_GetError());
        return false;
    }
    // The page sizes the canvas with CSS; a window of another size makes SDL
    // follow the CSS size (times the device pixel ratio) from then on.
    window_ = SDL_CreateWindow("Quizzaro", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        std::fprintf(stderr, "quizzaro: cannot open the canvas (%s)\n", SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "quizzaro: cannot draw in the canvas (%s)\n", SDL_GetError());
        return false;
    }
    context_ = std::make_unique<engine::SdlRenderer>(renderer_);
    input_.start();

    auto audio = engine::MixerAudio::open();
    audio_ = audio.get();
    audio_->setOutputGate([] { return audioRunning() != 0; }, [this] { return static_cast<double>(steps_) * kStep; });
    engine::setAudio(std::move(audio));

    trace_ = std::make_unique<headless::TraceWriter>(stdout);
    trace_->setTime(0);
    engine::setTrace(trace_.get());

    auto java = std::make_unique<WebJava>();
    java_ = java.get();
    SessionConfig cfg;
    cfg.assetFolders = {"/assets"};
    cfg.quiet = true;  // the debug lines reach the console as the trace's log events
    cfg.makeSettings = [] {
        return std::make_unique<engine::TextSettings>(std::make_shared<LocalStorage>(), kSettingsKey,
                                                      "the browser's local storage");
    };
    startSession(cfg, std::move(java));
    resized();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    last_ = seconds();
    pageReady();
    std::fflush(stdout);
    return true;
}

void WebHost::toBackground()
{
    if (background_) return;
    background_ = true;
    if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
}

void WebHost::toForeground()
{
    if (!background_) return;
    background_ = false;
    if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
    // The hidden time is not owed to the game.
    last_ = seconds();
    owed_ = 0;
}

void WebHost::handle(const SDL_Event& e)
{
    if (input_.handle(e)) return;  // keys and pads
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_ || finger_ ||
            !mouseBelieved())
            break;
        mouseDown_ = true;
        events.touchBegan(kMouseTouch, viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        events.touchMoved(kMouseTouch, viewPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        events.touchEnded(kMouseTouch, viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    case SDL_FINGERDOWN:
        lastTouch_ = seconds();
        // The first finger plays; others are ignored until it lifts, as the
        // game's listeners take one touch at a time.
        if (finger_ || mouseDown_) break;
        finger_ = e.tfinger.fingerId;
        events.touchBegan(kFingerTouch, viewPointNormalised(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        lastTouch_ = seconds();
        if (finger_ && *finger_ == e.tfinger.fingerId) {
            events.touchMoved(kFingerTouch, viewPointNormalised(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_FINGERUP:
        lastTouch_ = seconds();
        if (finger_ && *finger_ == e.tfinger.fingerId) {
            finger_.reset();
            events.touchEnded(kFingerTouch, viewPointNormalised(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) resized();
        break;
    default: break;
    }
}

void WebHost::step()
{
    const double clock = static_cast<double>(steps_) * kStep;
    trace_->setTime(clock);
    java_->update(clock);
    ++steps_;
    trace_->setTime(static_cast<double>(steps_) * kStep);
    engine::Director::instance().update(kStep);
}

void WebHost::frame()
{
    if (ended_) return;
    engine::Director& director = engine::Director::instance();
    trace_->setTime(static_cast<double>(steps_) * kStep);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);

    const double now = seconds();
    owed_ += now - last_;
    last_ = now;
    int steps = 0;
    while (owed_ >= kStep && steps < kMaxStepsPerFrame && !director.hasEnded()) {
        step();
        owed_ -= kStep;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) owed_ = 0;
    if (director.hasEnded()) {
        finish();
        return;
    }
    context_->drawFrame(director);
    SDL_RenderPresent(renderer_);
    const std::size_t caughtUp = audio_->resumeHeld();
    if (!audioStarted_ && audioRunning() != 0) {
        audioStarted_ = true;
        const std::string line = "sound output running; " + std::to_string(caughtUp) +
                                 " effect(s) started before it joined in step";
        pageSay(line.c_str());
    }
    std::fflush(stdout);
    if (!drawn_) {
        drawn_ = true;
        pageFirstFrame();
    }
}

void WebHost::finish()
{
    ended_ = true;
    emscripten_cancel_main_loop();
    endSession();
    engine::setAudio(nullptr);
    audio_ = nullptr;
    java_ = nullptr;
    engine::setTrace(nullptr);
    std::fflush(stdout);
    context_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    input_.closePads();
    SDL_Quit();
    pageEnded();
}

}  // namespace

// The page's dialog reports its answer: which = -2 for button1, -1 for
// button2, 0 for button3 or no button.
extern "C" EMSCRIPTEN_KEEPALIVE void quizzaro_dialog_answered(const char* id, int which)
{
    if (g_host) g_host->answerDialog(id, which);
}

int main()
{
    static WebHost host;
    g_host = &host;
    if (!host.open()) return 1;
    emscripten_set_main_loop([] { g_host->frame(); }, 0, 1);
    return 0;
}
