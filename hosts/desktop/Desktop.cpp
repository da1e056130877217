/*
 * Plays the game in a real window. runFromCommandLine() parses the options and the script, then
 * hands both to a Host, whose run() opens SDL, starts the session and loops: events go through
 * handle(), elapsed time is paid out in fixed steps through step(), and draw() shows the result.
 * Script lines are delivered inside step(), by the game's clock, and scripted touches reach the
 * same event dispatcher as the player's. An open dialog is offered events before the game is. The
 * loop relies on java_, so the session must be started before the first event is handled.
 */
#include "hosts/desktop/Desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/assets/ImageFile.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/settings/SettingsStore.h"
#include "hosts/SdlInput.h"
#include "hosts/Session.h"
#include "hosts/WindowView.h"
#include "hosts/desktop/DesktopJava.h"
#include "hosts/desktop/WindowDialogView.h"
#include "hosts/headless/Press.h"
#include "hosts/headless/Script.h"

namespace desktop {

namespace {

constexpr double kStep = 1.0 / 60.0;
// The game never updates more than this many steps for one drawn frame: after
// a long stall (a dragged window) it goes on rather than racing.
constexpr int kMaxStepsPerFrame = 5;
// Touch ids: the mouse, the script's touches, and fingers from 1 up.
constexpr int kMouseTouch = 0;
constexpr int kScriptTouch = 90;

const char* kUsage =
    "usage: quizzaro [--fullscreen] [--window WxH] [--assets DIR] [--settings FILE]\n"
    "                [--script FILE] [--java-missing LIST] [--quiet]\n"
    "       quizzaro --headless [...]   no window: a virtual clock, a script and a trace\n"
    "                                   (quizzaro --headless --help)\n"
    "       quizzaro --dump-questions   the question bank as JSON Lines\n"
    "       quizzaro --help | --version\n"
    "\n"
    "  --fullscreen     fill the screen\n"
    "  --window WxH     the window's size in pixels (default 1136x640)\n"
    "  --assets DIR     the asset folder (default: the installed or in-tree assets)\n"
    "  --settings FILE  the settings file (default: $XDG_DATA_HOME/quizzaro/settings.json)\n"
    "  --script FILE    a headless input script, played in real time over your own input;\n"
    "                   its dialog and video-closed lines answer dialogs and videos, and\n"
    "                   its screenshot lines save the window's frame\n"
    "  --java-missing LIST  static Java methods the stand-in lacks, e.g. showAd,ShowRewardedVideo\n"
    "  --quiet          no debug log lines on standard error\n"
    "\n"
    "Mouse or touch to play, or the keys: Tab, Shift+Tab and the arrows move the focus,\n"
    "Enter or Space presses the focused button, 1 to 4 or A to D picks an option;\n"
    "a game controller's D-pad or left stick moves, A presses, B goes back.\n"
    "Escape is the back key.\n";

// Reads "1136x640" as 1136 and 640. Both numbers must fill their side of the first 'x' completely:
// "1136x" fails on the empty right side, "100x200x300" because the second number stops at the next
// 'x'. Sizes outside 64 to 16384 are refused too.
std::optional<std::pair<int, int>> parseSize(std::string_view s)
{
    const std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    const auto a = std::from_chars(s.data(), s.data() + x, w);
    const auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
    if (a.ec != std::errc() || a.ptr != s.data() + x || b.ec != std::errc() || b.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return std::nullopt;
    return std::pair{w, h};
}

// One run of the game in a window.
class Host {
public:
    Host(const Options& options, std::vector<headless::ScriptLine> script)
        : options_(options), script_(std::move(script))
    {
    }
    // run() closes at its normal end, and this covers the early return when open() fails; close()
    // can therefore run twice.
    ~Host() { close(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    int run();

private:
    bool open();
    void close();
    void handle(const SDL_Event& e);
    // Where a mouse or finger event is, in design units (for the dialog).
    [[nodiscard]] engine::Vec2 designPoint(const SDL_Event& e) const;
    // A dialog is open: presses the game had in hand are called off, since
    // their releases now belong to the dialog.
    void cancelTouchesUnderDialog();
    void step();
    void deliver(const headless::ScriptLine& line);
    void draw();
    void saveFrame(const std::string& file);
    void toBackground();
    void toForeground();
    [[nodiscard]] WindowView view() const { return {window_, renderer_}; }
    [[nodiscard]] engine::Vec2 viewPoint(float windowX, float windowY) const { return view().fromWindow(windowX, windowY); }
    [[nodiscard]] engine::Vec2 viewPointNormalised(float x, float y) const { return view().fromNormalised(x, y); }
    void resized() const { view().resized(); }
    int fingerTouch(SDL_FingerID finger, bool add);

    Options options_;
    std::vector<headless::ScriptLine> script_;
    // The first script line not yet delivered; lines are taken in order, so one with a later time
    // holds back those after it.
    std::size_t nextLine_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> context_;
    SdlInput input_;
    // Borrowed: the object itself is handed to the engine in startSession(). Null until run() sets
    // it, so handle() and step() must not be called before that.
    DesktopJava* java_ = nullptr;
    desktop::WindowDialogView dialogView_;
    bool sessionStarted_ = false;
    bool running_ = true;
    bool background_ = false;
    bool mouseDown_ = false;
    // The mouse touch's last position, needed when it is cancelled without an event of its own.
    engine::Vec2 mousePoint_;
    // A tap has begun and its end is due at the start of the next step.
    bool scriptTapPending_ = false;
    engine::Vec2 scriptTapPoint_;
    // Steps played so far; the script's clock is worked out from this count, so rounding does not
    // pile up.
    std::uint64_t steps_ = 0;
    std::vector<std::string> screenshots_;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    std::vector<std::pair<int, engine::Vec2>> fingerPoints_;  // touch id, last point
    int status_ = 0;
};

bool Host::open()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches come as finger events; the mouse events SDL makes from them too
    // are ignored (they carry SDL_TOUCH_MOUSEID).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Wayland needs XDG_RUNTIME_DIR; without it, trying it only prints an error.
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    // An SDL_VIDEODRIVER in the environment takes precedence over this hint, so a driver asked for
    // by name is still used.
    if (runtimeDir == nullptr || *runtimeDir == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM,offscreen,dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr,
                     "quizzaro: there is no display to open a window on (%s).\n"
                     "Run `quizzaro --headless` to play without a window.\n",
                     SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drawing into memory; that is no
    // window for a player. Asked for by name (SDL_VIDEODRIVER), it is allowed.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || *asked == '\0')) {
        std::fprintf(stderr,
                     "quizzaro: there is no display to open a window on.\n"
                     "Run `quizzaro --headless` to play without a window.\n");
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Quizzaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr,
                     "quizzaro: cannot open a window (%s).\n"
                     "Run `quizzaro --headless` to play without a window.\n",
                     SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Software drawing is the fallback when no accelerated renderer can be had; it is not asked
    // for vsync, so the delay in run() sets its pace.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "quizzaro: cannot draw in the window (%s)\n", SDL_GetError());
        return false;
    }
    context_ = std::make_unique<engine::SdlRenderer>(renderer_);
    input_.start();
    return true;
}

// The order matters: the session and the drawing context go while the renderer still exists, the
// renderer before its window, and SDL itself last. Cleared pointers and the session flag let a
// second call skip what is already gone.
void Host::close()
{
    dialogView_.clear();
    if (sessionStarted_) {
        endSession();
        sessionStarted_ = false;
    }
    engine::setAudio(nullptr);
    context_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    input_.closePads();
    SDL_Quit();
}

// Gives a finger's touch id. A new finger gets the lowest free number from 1: with 1 and 3 in use
// it gets 2. Without `add`, an unknown finger gives -1, which callers take as an event to drop.
int Host::fingerTouch(SDL_FingerID finger, bool add)
{
    for (const auto& [f, id] : fingers_) {
        if (f == finger) return id;
    }
    if (!add) return -1;
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& entry : fingers_) taken = taken || entry.second == id;
        // Leaves before the loop's ++id, which would step past the free number.
        if (!taken) break;
    }
    fingers_.emplace_back(finger, id);
    return id;
}

// Minimizing can bring both a lost focus and a minimized event; the flag lets the app hear of it
// once.
void Host::toBackground()
{
    if (background_) return;
    background_ = true;
    if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
}

void Host::toForeground()
{
    if (!background_) return;
    background_ = false;
    if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
}

engine::Vec2 Host::designPoint(const SDL_Event& e) const
{
    engine::Vec2 p;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: p = viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)); break;
    case SDL_MOUSEMOTION: p = viewPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: p = viewPointNormalised(e.tfinger.x, e.tfinger.y); break;
    default: return p;
    }
    return engine::Director::instance().convertToGL(p);
}

void Host::cancelTouchesUnderDialog()
{
    if (!java_->dialog().isOpen() || (!mouseDown_ && fingers_.empty())) return;
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    if (mouseDown_) {
        // Cleared before the call, so the button's later release finds no touch and is dropped in
        // handle().
        mouseDown_ = false;
        events.touchCancelled(kMouseTouch, mousePoint_);
    }
    for (const auto& [id, point] : fingerPoints_) events.touchCancelled(id, point);
    // With the fingers forgotten, their later moves and releases get -1 from fingerTouch() and go
    // nowhere.
    fingers_.clear();
    fingerPoints_.clear();
}

// Offers an event to the dialog first, then to the keys and pads, and last to the game as a touch
// or a window change. The first taker ends it.
void Host::handle(const SDL_Event& e)
{
    // Comes before the dialog sees the event: a release taken by the dialog would not reach the
    // game, which would be left with a touch that began and never ended.
    cancelTouchesUnderDialog();
    if (java_->dialogInput(e, designPoint(e))) return;
    if (input_.handle(e)) return;
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    switch (e.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_MOUSEBUTTONDOWN:
        // One touch at a time for the mouse: a second press without a release between is ignored,
        // so began and ended stay paired.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
        mouseDown_ = true;
        mousePoint_ = viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        events.touchBegan(kMouseTouch, mousePoint_);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        mousePoint_ = viewPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        events.touchMoved(kMouseTouch, mousePoint_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        events.touchEnded(kMouseTouch, viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    case SDL_FINGERDOWN: {
        const int id = fingerTouch(e.tfinger.fingerId, true);
        const engine::Vec2 p = viewPointNormalised(e.tfinger.x, e.tfinger.y);
        // A finger reported down twice keeps its id, so its old point goes first and the id stays
        // listed once.
        std::erase_if(fingerPoints_, [&](const auto& f) { return f.first == id; });
        fingerPoints_.emplace_back(id, p);
        events.touchBegan(id, p);
        break;
    }
    case SDL_FINGERMOTION:
        if (const int id = fingerTouch(e.tfinger.fingerId, false); id >= 0) {
            const engine::Vec2 p = viewPointNormalised(e.tfinger.x, e.tfinger.y);
            for (auto& [touch, point] : fingerPoints_) {
                if (touch == id) point = p;
            }
            events.touchMoved(id, p);
        }
        break;
    case SDL_FINGERUP:
        if (const int id = fingerTouch(e.tfinger.fingerId, false); id >= 0) {
            std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
            std::erase_if(fingerPoints_, [&](const auto& f) { return f.first == id; });
            events.touchEnded(id, viewPointNormalised(e.tfinger.x, e.tfinger.y));
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND: toBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: toForeground(); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys released after this may go to another window, so the dialog must not wait for
            // them.
            java_->dialog().forgetKeys();
            toBackground();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A focus event can arrive while the window is still minimized; the app stays in the
            // background then.
            if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) toForeground();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: resized(); break;
        default: break;
        }
        break;
    default: break;
    }
}

// Plays one script line as if the player had done it. Scripted touches have their own id, so they
// can overlap the mouse and fingers; dialog and video lines stand in for the answer the Java side
// would give.
void Host::deliver(const headless::ScriptLine& l)
{
    using headless::Verb;
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    // Script points count y from the opposite edge to the dispatcher's: with a design height of
    // 640, y 100 becomes 540.
    const auto view = [](float x, float y) {
        const engine::Size design = engine::Director::instance().getWinSize();
        return engine::Vec2(x, design.height - y);
    };
    // A scripted touch hides the focus, as a real one does.
    if (l.verb == Verb::Tap || l.verb == Verb::Down || l.verb == Verb::Move || l.verb == Verb::Up) {
        engine::Director::instance().focus().hide();
    }
    switch (l.verb) {
    case Verb::Tap:
        scriptTapPoint_ = view(l.x, l.y);
        events.touchBegan(kScriptTouch, scriptTapPoint_);
        // step() ends the tap at the start of the next step, so the game gets one update with the
        // touch held.
        scriptTapPending_ = true;
        break;
    case Verb::Down: events.touchBegan(kScriptTouch, view(l.x, l.y)); break;
    case Verb::Move: events.touchMoved(kScriptTouch, view(l.x, l.y)); break;
    case Verb::Up: events.touchEnded(kScriptTouch, view(l.x, l.y)); break;
    case Verb::Key:
    case Verb::Pad: headless::deliverPress(l.press, l.shortcut); break;
    case Verb::Background: toBackground(); break;
    case Verb::Foreground: toForeground(); break;
    case Verb::Dialog: {
        auto& open = java_->openDialogs();
        if (open.empty()) break;
        // The id is copied and the dialog removed before the callback, which may itself open
        // another dialog; popping afterwards would then remove the wrong one.
        const std::string id = open.back().id;
        open.pop_back();
        const int which = l.args[0] == "confirm" ? -1 : l.args[0] == "decline" ? -2 : 0;
        if (auto& fn = engine::nativeMethods().alertDidDismiss) fn(id, which);
        break;
    }
    case Verb::VideoClosed:
        // Cleared first, so a video asked for from within the callback stays marked as requested.
        java_->videoRequested = false;
        if (auto& fn = engine::nativeMethods().setRewardedVideoClosed) fn(true);
        break;
    case Verb::Dump: engine::log("desktop: a dump line is for headless runs; skipped"); break;
    case Verb::Screenshot: screenshots_.push_back(l.args[0]); break;
    case Verb::End: running_ = false; break;
    }
}

// One fixed step of the game, as a headless frame: the script lines due at
// this step's clock, then the update.
void Host::step()
{
    engine::Director& director = engine::Director::instance();
    // Step 0 is at 0 s and step 60 at 1 s, whatever the real time, so a script line falls on the
    // same step however fast the machine is.
    const double clock = static_cast<double>(steps_) * kStep;
    if (scriptTapPending_) {
        scriptTapPending_ = false;
        director.eventDispatcher().touchEnded(kScriptTouch, scriptTapPoint_);
    }
    // The small margin absorbs rounding: a line at 0.1 s belongs to step 6 even if 6 * kStep comes
    // out a hair less. An end line stops the lines after it, though this step's update still runs.
    while (running_ && nextLine_ < script_.size() && script_[nextLine_].time <= clock + 1e-9) {
        deliver(script_[nextLine_++]);
    }
    java_->update(clock);
    ++steps_;
    director.update(kStep);
}

// Reads back what has been drawn so far, so it must run before SDL_RenderPresent(), after which
// the back buffer's content is undefined. A failure is reported and remembered in status_, and the
// game goes on.
void Host::saveFrame(const std::string& file)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    bool ok = s != nullptr && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "quizzaro: screenshot %s failed: %s\n", file.c_str(), SDL_GetError());
        status_ = 1;
    }
    if (s) SDL_FreeSurface(s);
}

void Host::draw()
{
    context_->drawFrame(engine::Director::instance());
    // Drawn after the game so that it lies on top, and before the screenshots are saved so that
    // they include it.
    dialogView_.draw(*context_, renderer_, java_->dialog());
    for (const std::string& file : screenshots_) saveFrame(file);
    screenshots_.clear();
    SDL_RenderPresent(renderer_);
}

int Host::run()
{
    if (!open()) return 1;
    engine::setAudio(engine::MixerAudio::open());

    std::set<std::string, std::less<>> missing;
    for (auto& m : splitList(options_.javaMissing)) missing.insert(m);
    auto java = std::make_unique<DesktopJava>(!options_.script.empty(), std::move(missing));
    java_ = java.get();
    SessionConfig cfg;
    cfg.assetFolders = options_.assets.empty() ? defaultAssetFolders() : std::vector<std::string>{options_.assets};
    cfg.settingsFile = options_.settings.empty() ? engine::FileSettings::defaultPath().string() : options_.settings;
    cfg.quiet = options_.quiet;
    startSession(cfg, std::move(java));
    sessionStarted_ = true;
    // startSession() resets the director, so the design size is read and the view is set after it.
    java_->dialog().setDesignSize(engine::Director::instance().getWinSize());
    resized();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        engine::log("desktop: drawing with the %s renderer%s", info.name,
                    (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", in step with the display" : "");
    }
    // The icon is optional: without the file the window keeps its default one, and a picture that
    // cannot be decoded is reported without stopping the run.
    if (auto icon = engine::Assets::instance().find("quizzaro.png")) {
        std::string problem;
        if (SDL_Surface* s = engine::loadImageFile(*icon, &problem)) {
            SDL_SetWindowIcon(window_, s);
            SDL_FreeSurface(s);
        } else {
            engine::Assets::instance().reportOnce("quizzaro.png", "cannot be decoded: " + problem);
        }
    }

    engine::Director& director = engine::Director::instance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double owed = 0;
    while (running_ && !director.hasEnded()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (!running_) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        // At 144 frames a second a frame adds about 6.9 ms: two frames bring no step, the third
        // reaches 20.8 ms, plays one step and leaves about 4.2 ms for later.
        owed += static_cast<double>(now - last) / frequency;
        last = now;
        int steps = 0;
        while (owed >= kStep && steps < kMaxStepsPerFrame && running_ && !director.hasEnded()) {
            step();
            owed -= kStep;
            ++steps;
            // A screenshot shows the step it was asked at, as in a headless run.
            if (!screenshots_.empty()) break;
        }
        // With half a second owed, five steps play about 83 ms and the rest is dropped. Below the
        // limit the remainder is kept for the next frame.
        if (steps == kMaxStepsPerFrame) owed = 0;  // a stall: go on from now
        if (!running_ || director.hasEnded()) break;

        // A step may have opened a dialog since the events were read.
        cancelTouchesUnderDialog();
        draw();

        // Steady 60 frames a second where vsync does not already hold it.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        // After 5 ms of work about 11.67 ms remain, and the wait is cut to 11. A remainder of 2 ms
        // or less is not waited for, as SDL_Delay() can overshoot.
        if (spent < kStep - 0.002) SDL_Delay(static_cast<Uint32>((kStep - spent) * 1000.0));
    }
    const int status = status_;
    close();
    return status;
}

}  // namespace

// Works from left to right, so a repeated option's last value wins. The first bad argument ends
// the parse with no result, and the reason goes to *error if the caller gave one; on success
// *error is left alone.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options o;
    const auto bad = [&](const std::string& msg) {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--window" || a == "--assets" || a == "--settings" || a == "--script" || a == "--java-missing") {
            if (i + 1 >= args.size()) return bad("option '" + a + "' needs a value");
            const std::string& v = args[++i];
            if (a == "--window") {
                auto size = parseSize(v);
                if (!size) return bad("option '--window' needs a size WxH in pixels, such as 1136x640, not '" + v + "'");
                o.width = size->first;
                o.height = size->second;
            } else if (a == "--assets") {
                o.assets = v;
            } else if (a == "--settings") {
                o.settings = v;
            } else if (a == "--java-missing") {
                o.javaMissing = v;
            } else {
                o.script = v;
            }
        } else {
            return bad("unknown option '" + a + "'");
        }
    }
    return o;
}

// Returns the exit status: 0 for help, version or a good run, 1 when the window cannot be opened
// or a screenshot failed, 2 for a bad option or script. Needs an argc of at least 1, since argv[0]
// is skipped.
int runFromCommandLine(int argc, char** argv)
{
    std::string error;
    auto opt = parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!opt) {
        std::fprintf(stderr, "quizzaro: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (opt->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (opt->version) {
        std::printf("quizzaro %s\n", QUIZZARO_VERSION);
        return 0;
    }
    std::vector<headless::ScriptLine> lines;
    if (!opt->script.empty()) {
        // The script is read and checked before the window opens, so a mistake in it is reported
        // at once. Binary mode hands the bytes to the parser unchanged.
        std::ifstream in(opt->script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "quizzaro: cannot read script '%s'\n", opt->script.c_str());
            return 2;
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        headless::ScriptError se;
        auto parsed = headless::parseScript(text, &se);
        if (!parsed) {
            std::fprintf(stderr, "quizzaro: script %s line %d: %s\n", opt->script.c_str(), se.lineNumber,
                         se.message.c_str());
            return 2;
        }
        lines = std::move(*parsed);
    }
    Host host(*opt, std::move(lines));
    return host.run();
}

}  // namespace desktop
