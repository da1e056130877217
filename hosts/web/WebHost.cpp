// The game in a web page: the browser's per-frame callback runs the same
// fixed-step clock as the desktop window, the canvas is laid out by the page
// (index.html), and with "?trace" every trace event goes to the console as
// one JSON line.
//
// The launch is spread over many short tasks so that a slow phone's page
// never stalls: the canvas, the sound output, the images (decoded and
// uploaded a few at a time), the game's launch, and the text of its first
// screen each get tasks of their own, the page hearing of the progress.
// They follow each other at once, not a display frame apart, so that a fast
// machine starts as soon as the work is done; the browser still paints the
// splash between them.
//
// What only Hindi needs (its font and the Hindi twins of the worded images)
// comes in a package of its own, unpacked into a folder searched before the
// page's own: it is fetched when Hindi is in force, at the start (the page
// brings it with the rest when it guesses so, or the launch waits for it) or
// at the switch, while the game goes on. Until it is in, its files are
// awaited (nothing of them drawn); then every node of the scene takes them up
// and its images are decoded a few a frame.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/assets/ImageFile.h"
#include "engine/assets/Package.h"
#include "engine/audio/sdl/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/settings/TextSettings.h"
#include "engine/text/Fonts.h"
#include "game/frame/Language.h"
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
constexpr const char* kAssetFolder = "/assets";
// Where the second language's package is unpacked, and which it is.
constexpr const char* kLanguageFolder = "/assets-hi";
constexpr Language kPackagedLanguage = Language::Hindi;
// The launch's work in one task: images of at most this cost together (at
// least one), and no more once this much time has gone (their transparent
// edges cost more than their size tells). An image costs its pixels
// (inflated, converted and uploaded) and twice its file's bytes (inflating
// them); a larger one is decoded a band of rows a task. A task stays near
// 8 ms on a desktop, under 50 ms on a phone four times slower. A JPEG's
// pixels cost four times as much (the inverse transform and the colour
// conversion, without the SIMD code the desktop has): its 1136 x 640
// background takes ten tasks.
constexpr std::uintmax_t kLaunchSliceCost = 300'000;
constexpr std::uintmax_t kJpegPixelCost = 4;
constexpr double kLaunchSliceSeconds = 0.008;
// The launch's other parts, in the same steps as the images' costs.
constexpr int kPartSteps = 256;
constexpr std::uintmax_t kCostPerStep = 4096;

// clang-format off
EM_JS(int, audioRunning, (), {
    var sdl = Module["SDL2"];
    return sdl && sdl.audioContext && sdl.audioContext.state === "running" ? 1 : 0;
});
EM_JS(void, pageReady, (), { quizzaroPage.ready(); });
EM_JS(void, pageFirstFrame, (), { quizzaroPage.firstFrame(); });
EM_JS(void, pageEnded, (), { quizzaroPage.ended(); });
// A debug line of the page's: on the console only with ?trace.
EM_JS(void, pageDebug, (const char* text), { quizzaroPage.debug(UTF8ToString(text)); });
EM_JS(int, pagePortrait, (), { return quizzaroPage.portrait() ? 1 : 0; });
EM_JS(int, pageTakeBacks, (), { return quizzaroPage.takeBacks(); });
EM_JS(void, pageBackIgnored, (), { quizzaroPage.backIgnored(); });
EM_JS(void, pageBackbuffer, (int* width, int* height), {
    var b = quizzaroPage.backbuffer();
    HEAP32[width >> 2] = b.width;
    HEAP32[height >> 2] = b.height;
});
EM_JS(void, pageAudioOpened, (), { quizzaroPage.audioOpened(); });
EM_JS(void, pageDialogPad, (const char* action), { quizzaroPage.dialogPad(UTF8ToString(action)); });
EM_JS(void, pageProgress, (int done, int total), { quizzaroPage.progress(done, total); });
// The page's own words follow the game's language.
EM_JS(void, pageLanguage, (const char* code), { quizzaroWords.set(UTF8ToString(code)); });
// The files of a language's package, one a line (null: the build has none).
EM_JS(char*, pageLanguageNames, (const char* code), {
    var names = quizzaroLoader.languageNames(UTF8ToString(code));
    return names ? stringToNewUTF8(names.join("\n")) : 0;
});
// A language's package while it is needed (`ask`: fetched now if it was not
// asked for; else only taken when the page brought it): 0 while it is on
// its way; its bytes (the caller's to free) with their size in *size; or 0
// with *size -1 after a failure, which the page has said.
EM_JS(unsigned char*, pageLanguagePackage, (const char* code, int ask, int* size), {
    var p = quizzaroLoader.languagePackage(UTF8ToString(code), ask !== 0);
    HEAP32[size >> 2] = 0;
    if (!p) return 0;
    if (p.failed !== undefined) {
        HEAP32[size >> 2] = -1;
        return 0;
    }
    var at = _malloc(Math.max(p.length, 1));
    if (!at) {
        HEAP32[size >> 2] = -1;
        return 0;
    }
    HEAPU8.set(p, at);
    HEAP32[size >> 2] = p.length;
    return at;
});
EM_JS(int, pageTraced, (), { return window.quizzaroLoader && quizzaroLoader.trace ? 1 : 0; });
// clang-format on

double seconds() { return emscripten_get_now() / 1000.0; }

struct PackedImage {
    std::string name;  // as the game names it
    std::filesystem::path file;
    std::uintmax_t cost = 0;
};

// The images packed into the page's folder, by the names the game gives
// them (a picture stored as another file: the name the catalogue says), in
// name order.
std::vector<PackedImage> packedImages(const std::filesystem::path& folder)
{
    std::vector<PackedImage> images;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path ext = entry.path().extension();
        if (!entry.is_regular_file(ec) || (ext != ".png" && ext != ".jpg")) continue;
        const std::string name = engine::Assets::instance().nameOf(entry.path().filename().string());
        const engine::Size size = engine::Assets::instance().imageSize(name);
        const auto pixels = static_cast<std::uintmax_t>(size.width) * static_cast<std::uintmax_t>(size.height);
        images.push_back({name, entry.path(), pixels * (ext == ".jpg" ? kJpegPixelCost : 1) + 2 * entry.file_size(ec)});
    }
    std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return images;
}

// Every label of the scene under `node`, to be laid out before the frame
// that draws them, so that it has only their pixels left to make.
void collectLabels(const engine::Node& node, std::vector<const engine::Label*>& labels)
{
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) labels.push_back(label);
    for (const auto& child : node.getChildren()) collectLabels(*child, labels);
}

class WebHost {
public:
    void frame();

    void answerDialog(const char* id, int which)
    {
        if (java_ != nullptr && id != nullptr) java_->dialogAnswered(id, which);
    }

private:
    // The launch, one part a task; true when the game runs.
    bool launch();
    bool openCanvas();
    bool openRenderer();
    void startDrawing();
    void openAudio();
    void startGame();
    void progress() const { progress(launchStep_); }
    void progress(int done) const { pageProgress(done, launchSteps_); }
    void preloadImages();
    bool layOutLabels();
    // The second language's package: what is awaited of it now, whether it
    // has come (unpacking it then), and its images decoded a few a frame.
    void awaitLanguage();
    bool languageArrived(bool ask = true);
    void preloadLater();
    static int imageSteps(const PackedImage& image) { return static_cast<int>(image.cost / kCostPerStep) + 1; }
    void handle(const SDL_Event& e);
    void play(const SDL_Event& e);
    void browserBack();
    bool dialogTakes(const SDL_Event& e);
    bool backKeyTaken(const SDL_Event& e);
    void touchCancelled(int id, const EmscriptenTouchEvent& e);
    void fitBackbuffer();
    void setBackground(bool hidden, bool portrait);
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
    friend EM_BOOL touchCancelledNow(int, const EmscriptenTouchEvent*, void*);

    enum class Stage { canvas, sizes, renderer, drawing, audio, images, game, language, languageImages, text, running };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> context_;
    SdlInput input_;
    std::unique_ptr<headless::TraceWriter> trace_;
    engine::MixerAudio* audio_ = nullptr;
    WebJava* java_ = nullptr;
    Stage stage_ = Stage::canvas;
    std::vector<PackedImage> images_;
    std::size_t nextImage_ = 0;
    int launchStep_ = 0;
    int imagesDone_ = 0;
    std::unique_ptr<engine::ImageRows> rows_;
    int bandRows_ = 1;
    bool rowsFinished_ = false;
    std::size_t nextLabel_ = 0;
    bool fontsOpened_ = false;
    int launchSteps_ = 0;
    // The package's files, whether it is unpacked, and whether the last ask
    // failed (asked again only when the language comes into force again).
    std::vector<std::string> languageNames_;
    bool languageHere_ = false;
    bool languageFailed_ = false;
    // Its images still to decode once the game runs.
    std::vector<PackedImage> later_;
    bool failed_ = false;
    bool background_ = false;
    bool hidden_ = false;
    bool portrait_ = false;
    bool mouseDown_ = false;
    bool backDown_ = false;
    // Pad buttons (pad, button) that went down on one of the app's dialogs:
    // their release is the dialog's too.
    std::set<std::pair<SDL_JoystickID, Uint8>> padOnDialog_;
    engine::Vec2 mousePoint_;
    std::optional<SDL_FingerID> finger_;
    engine::Vec2 fingerPoint_;
    double lastTouch_ = -1e9;
    double last_ = 0;
    double owed_ = 0;
    std::uint64_t steps_ = 0;
    bool drawn_ = false;
    // The language the page was last told; nothing yet: it goes by its own guess until the game starts.
    std::optional<Language> language_;
    bool audioStarted_ = false;
    bool ended_ = false;
};

WebHost* g_host = nullptr;

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    if (g_host == nullptr || g_host->ended_) return EM_FALSE;
    // Upright as the phone is now: it may have been turned while hidden, and
    // no frame has been drawn since.
    g_host->setBackground(e->hidden != 0, pagePortrait() != 0);
    std::fflush(stdout);
    return EM_FALSE;
}

// A touch the browser took back (a system gesture, the page hidden): it
// ends nothing in the game. It cannot be cancelled itself, so the default
// is left alone (asking would only log an error each time).
EM_BOOL touchCancelledNow(int, const EmscriptenTouchEvent* e, void*)
{
    if (g_host == nullptr || g_host->ended_ || e == nullptr) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        if (e->touches[i].isChanged == 0) continue;
        g_host->touchCancelled(static_cast<int>(e->touches[i].identifier), *e);
    }
    return EM_FALSE;
}

bool WebHost::launch()
{
    if (stage_ != Stage::canvas) {
        // What the player does before the game runs is not the game's; pads
        // already plugged in are announced now and must be opened all the same.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT) fitBackbuffer();
            if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) input_.handle(e);
        }
        (void)pageTakeBacks();
    }
    switch (stage_) {
    case Stage::canvas:
        // The launch's parts run back to back, each in a task of its own.
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
        if (!openCanvas()) {
            failed_ = true;
            return false;
        }
        launchStep_ = kPartSteps;
        stage_ = Stage::sizes;
        break;
    case Stage::sizes:
        // (a task of its own: every picture's header read; the page shows
        // the progress from here, when the whole is known)
        if (char* names = pageLanguageNames(std::string(languageCode(kPackagedLanguage)).c_str())) {
            std::string all(names);
            std::free(names);
            for (std::size_t at = 0; at < all.size();) {
                const std::size_t end = std::min(all.find('\n', at), all.size());
                if (end > at) languageNames_.push_back(all.substr(at, end - at));
                at = end + 1;
            }
        }
        // Brought with the rest when the page guessed the game starts in its language.
        (void)languageArrived(false);
        awaitLanguage();
        images_ = packedImages(kAssetFolder);
        if (languageHere_) {
            for (auto& image : packedImages(kLanguageFolder)) images_.push_back(std::move(image));
        }
        // The canvas, its renderer, the renderer's first use, the sound, the
        // launch and the first screen's text, and each image by its cost.
        launchSteps_ = 6 * kPartSteps;
        for (const auto& image : images_) launchSteps_ += imageSteps(image);
        stage_ = Stage::renderer;
        break;
    case Stage::renderer:
        if (!openRenderer()) {
            failed_ = true;
            return false;
        }
        launchStep_ += kPartSteps;
        stage_ = Stage::drawing;
        break;
    case Stage::drawing:
        startDrawing();
        launchStep_ += kPartSteps;
        stage_ = Stage::audio;
        break;
    case Stage::audio:
        openAudio();
        launchStep_ += kPartSteps;
        imagesDone_ = launchStep_;
        stage_ = Stage::images;
        break;
    case Stage::images:
        preloadImages();
        if (nextImage_ == images_.size()) stage_ = Stage::game;
        break;
    case Stage::game:
        startGame();
        launchStep_ += kPartSteps;
        imagesDone_ = launchStep_;
        language_ = currentLanguage();
        pageLanguage(std::string(languageCode(*language_)).c_str());
        awaitLanguage();
        stage_ = Stage::language;
        break;
    case Stage::language:
        // The game starts in the packaged language, which the page did not
        // bring: the launch waits for it, a display frame at a time.
        if (currentLanguage() == kPackagedLanguage && !languageHere_ && !languageFailed_) {
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
            if (!languageArrived()) break;
            emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
            for (auto& image : packedImages(kLanguageFolder)) {
                launchSteps_ += imageSteps(image);
                images_.push_back(std::move(image));
            }
        }
        stage_ = Stage::languageImages;
        break;
    case Stage::languageImages:
        if (nextImage_ < images_.size()) preloadImages();
        if (nextImage_ == images_.size()) stage_ = Stage::text;
        break;
    case Stage::text:
        if (layOutLabels()) {
            launchStep_ = imagesDone_ + kPartSteps;
            stage_ = Stage::running;
            // From now on the page draws once a display frame.
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        }
        break;
    case Stage::running: return true;
    }
    progress();
    std::fflush(stdout);
    return false;
}

// One task's share of the images: small ones whole, up to a slice's cost;
// a costlier one a band of rows a task.
void WebHost::preloadImages()
{
    if (rows_) {
        const PackedImage& image = images_[nextImage_];
        // A band of rows a task, then the texture in a task of its own.
        if (!rowsFinished_) {
            rowsFinished_ = !rows_->decode(bandRows_);
            const long done = imageSteps(image) * rows_->rowsDone() / std::max(rows_->rowsInAll(), 1L);
            launchStep_ = imagesDone_ + static_cast<int>(done);
            return;
        }
        rowsFinished_ = false;
        // Null when it failed or had warnings: decoded again, and reported,
        // as its first draw would.
        SDL_Surface* decoded = rows_->take();
        (void)context_->preloadImage(image.name, decoded);
        if (decoded != nullptr) SDL_FreeSurface(decoded);
        rows_.reset();
        imagesDone_ += imageSteps(image);
        ++nextImage_;
        launchStep_ = imagesDone_;
        return;
    }
    // The first image has a task to itself: it also sets up the file and
    // image code's first use.
    std::uintmax_t cost = nextImage_ == 0 ? kLaunchSliceCost : 0;
    const std::size_t first = nextImage_;
    const double until = seconds() + kLaunchSliceSeconds;
    while (nextImage_ < images_.size() &&
           (nextImage_ == first || (cost + images_[nextImage_].cost <= kLaunchSliceCost && seconds() < until))) {
        const PackedImage& image = images_[nextImage_];
        if (image.cost > kLaunchSliceCost) {
            if (nextImage_ != first) break;  // tasks of its own
            std::optional<engine::FileBytes> file = engine::readImageFile(image.file, nullptr);
            if (file) rows_ = engine::imageRows(std::move(*file));
            if (rows_) {
                const long all = rows_->rowsInAll();
                bandRows_ = static_cast<int>(std::max<long>(1, static_cast<long>(static_cast<std::uintmax_t>(all) *
                                                                                 kLaunchSliceCost / image.cost)));
                return;
            }
        }
        cost += std::max<std::uintmax_t>(image.cost, 1);
        (void)context_->preloadImage(image.name);
        imagesDone_ += imageSteps(image);
        ++nextImage_;
    }
    launchStep_ = imagesDone_;
}

// One task's share of the first screen's labels: at least one, and no more
// once a slice's time has gone; true when all are laid out. The scene is
// looked at again each task (a resize may rebuild it), and a label laid
// out already costs nothing.
bool WebHost::layOutLabels()
{
    std::vector<const engine::Label*> labels;
    if (auto* scene = engine::Director::instance().getRunningScene()) collectLabels(*scene, labels);
    // First their fonts, opened and shaping once, in a task of their own:
    // a font's first text costs as much as a label's whole layout.
    if (!fontsOpened_) {
        fontsOpened_ = true;
        std::vector<std::string> opened;
        for (const engine::Label* label : labels) {
            const std::string& file = label->getFontFile();
            if (std::find(opened.begin(), opened.end(), file) != opened.end()) continue;
            opened.push_back(file);
            (void)engine::Fonts::instance().textWidth(file, static_cast<int>(std::lround(label->getFontSize())),
                                                      label->getString());
        }
        if (!opened.empty()) return false;
    }
    const double until = seconds() + kLaunchSliceSeconds;
    const std::size_t first = nextLabel_;
    while (nextLabel_ < labels.size() && (nextLabel_ == first || seconds() < until)) {
        (void)labels[nextLabel_]->layout();
        ++nextLabel_;
    }
    const auto all = static_cast<std::uintmax_t>(std::max<std::size_t>(labels.size(), 1));
    const auto done = static_cast<std::uintmax_t>(std::min(nextLabel_, labels.size()));
    launchStep_ = imagesDone_ + static_cast<int>(static_cast<std::uintmax_t>(kPartSteps) * done / all);
    return nextLabel_ >= labels.size();
}

// Awaited: nothing while the package is in; else its images (which only it
// has), and while its language is in force all of it (the page's own
// folder has the menu's cut of the font, which is not for other words).
void WebHost::awaitLanguage()
{
    std::unordered_set<std::string> awaited;
    if (!languageHere_) {
        const bool inForce = currentLanguage() == kPackagedLanguage;
        for (const std::string& name : languageNames_) {
            if (inForce || !std::filesystem::exists(std::filesystem::path(kAssetFolder) / name)) awaited.insert(name);
        }
    }
    engine::Assets& assets = engine::Assets::instance();
    bool fontsAwaitedNow = false;
    for (const std::string& name : awaited) fontsAwaitedNow |= !assets.awaited(name) && name.ends_with(".ttf");
    assets.setAwaited(std::move(awaited));
    // A font opened from the page's own folder is not the one awaited.
    if (fontsAwaitedNow) engine::Fonts::instance().clear();
}

// Asks the page for the package; true once it is unpacked, and the game's
// assets and scene have taken it up.
bool WebHost::languageArrived(bool ask)
{
    if (languageHere_) return true;
    if (languageNames_.empty()) return false;
    int size = 0;
    unsigned char* bytes = pageLanguagePackage(std::string(languageCode(kPackagedLanguage)).c_str(), ask ? 1 : 0, &size);
    if (size < 0) languageFailed_ = true;
    if (bytes == nullptr) return false;
    std::string problem;
    std::vector<std::string> names;
    const bool unpacked = engine::unpackAssetPackage({bytes, static_cast<std::size_t>(size)}, kLanguageFolder, &names, &problem);
    std::free(bytes);
    if (!unpacked) {
        std::fprintf(stderr, "quizzaro: the %s package cannot be unpacked (%s); the game goes on without it\n",
                     std::string(languageCode(kPackagedLanguage)).c_str(), problem.c_str());
        languageFailed_ = true;
        return false;
    }
    languageHere_ = true;
    engine::Assets& assets = engine::Assets::instance();
    assets.setSearchPaths(std::vector<std::filesystem::path>(assets.searchPaths()));
    awaitLanguage();
    // Another file now answers to the font's name.
    engine::Fonts::instance().clear();
    engine::Director& director = engine::Director::instance();
    for (engine::Scene* scene : {director.getRunningScene(), director.getOutgoingScene()}) {
        if (scene != nullptr) scene->assetsChanged();
    }
    if (stage_ == Stage::running) later_ = packedImages(kLanguageFolder);
    return true;
}

// Once the game runs, the package's images a slice a frame, as the launch
// decodes its own; the first draw of one still waiting decodes it then.
void WebHost::preloadLater()
{
    std::uintmax_t cost = 0;
    const double until = seconds() + kLaunchSliceSeconds;
    while (!later_.empty() && (cost == 0 || (cost + later_.back().cost <= kLaunchSliceCost && seconds() < until))) {
        cost += std::max<std::uintmax_t>(later_.back().cost, 1);
        (void)context_->preloadImage(later_.back().name);
        later_.pop_back();
    }
}

bool WebHost::openCanvas()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touches come as finger events only, the mouse as mouse events only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "quizzaro: cannot start SDL (%s)\n", SDL_GetError());
        return false;
    }
    // The page sizes the canvas with CSS and says its backbuffer in device
    // pixels; SDL's window is that backbuffer (fitBackbuffer), without SDL's
    // own high-density scaling: that measures the drawable as the CSS size
    // cut to whole points times the ratio, a few pixels short of the
    // backbuffer, and the frame then misses a strip at the top, squashed.
    window_ = SDL_CreateWindow("Quizzaro", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        std::fprintf(stderr, "quizzaro: cannot open the canvas (%s)\n", SDL_GetError());
        return false;
    }
    // The images are looked for where the game looks for them.
    engine::Assets::instance().setSearchPaths({kLanguageFolder, kAssetFolder});
    return true;
}

bool WebHost::openRenderer()
{
    // (loader.js makes the WebGL context with these attributes beforehand)
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "quizzaro: cannot draw in the canvas (%s)\n", SDL_GetError());
        return false;
    }
    return true;
}

// The renderer's first use, in a task after its creation (a WebGL
// context of its own is a long task on a slow phone).
void WebHost::startDrawing()
{
    context_ = std::make_unique<engine::SdlRenderer>(renderer_);
    input_.start();
    // SDL's renderer sets the loop to timers for its swap interval; the
    // launch goes on task after task until the game runs.
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // The runtime asks for a touchcancel to be cancelled, which it cannot be.
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, touchCancelledNow);
    fitBackbuffer();
}

void WebHost::openAudio()
{
    auto audio = engine::MixerAudio::open();
    audio_ = audio.get();
    audio_->setOutputGate([] { return audioRunning() != 0; }, [this] { return static_cast<double>(steps_) * kStep; });
    engine::setAudio(std::move(audio));
    pageAudioOpened();
}

void WebHost::startGame()
{
    trace_ = std::make_unique<headless::TraceWriter>(stdout);
    trace_->setTime(0);
    // Only a page opened with "?trace" shows the trace (loader.js); else
    // nobody reads it, and the game's debug lines are not even formatted.
    if (pageTraced() != 0) engine::setTrace(trace_.get());

    auto java = std::make_unique<WebJava>();
    java_ = java.get();
    SessionConfig cfg;
    cfg.assetFolders = {kLanguageFolder, kAssetFolder};
    cfg.quiet = true;  // the debug lines reach the console as the trace's log events
    cfg.makeSettings = [] {
        return std::make_unique<engine::TextSettings>(std::make_shared<LocalStorage>(), kSettingsKey,
                                                      "the browser's local storage");
    };
    startSession(cfg, std::move(java));
    watchOtherTabs(kSettingsKey);
    resized();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    last_ = seconds();
    pageReady();
    // A page hidden or held upright while it launched starts in the background.
    EmscriptenVisibilityChangeEvent visibility{};
    const bool hidden = emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden != 0;
    setBackground(hidden, pagePortrait() != 0);
}

// The app is in the background while the page is hidden or the phone is
// upright (the turn-your-phone notice covers it), and comes back only when
// neither is so.
void WebHost::setBackground(bool hidden, bool portrait)
{
    hidden_ = hidden;
    portrait_ = portrait;
    if (hidden_ || portrait_) toBackground();
    else toForeground();
}

void WebHost::toBackground()
{
    if (background_) return;
    background_ = true;
    // A press held when the app left is not going to end in the game.
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    if (mouseDown_) {
        mouseDown_ = false;
        events.touchCancelled(kMouseTouch, mousePoint_);
    }
    if (finger_) {
        finger_.reset();
        events.touchCancelled(kFingerTouch, fingerPoint_);
    }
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

void WebHost::touchCancelled(int id, const EmscriptenTouchEvent&)
{
    if (!finger_ || *finger_ != static_cast<SDL_FingerID>(id)) return;
    finger_.reset();
    lastTouch_ = seconds();
    engine::Director::instance().eventDispatcher().touchCancelled(kFingerTouch, fingerPoint_);
}

// The canvas's backbuffer is exactly the device pixels the page laid it out
// on, and SDL's window (what the renderer draws to) is exactly that too: the
// runtime's own sizing follows the CSS size, which is no whole number of
// pixels, and comes out a few pixels short.
void WebHost::fitBackbuffer()
{
    int w = 0, h = 0;
    pageBackbuffer(&w, &h);
    if (w <= 0 || h <= 0) return;
    int ww = 0, wh = 0, cw = 0, ch = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if (ww == w && wh == h && cw == w && ch == h) return;
    // Sizes the canvas as well (SDL leaves its CSS size to the page).
    if (ww != w || wh != h) SDL_SetWindowSize(window_, w, h);
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size("#canvas", w, h);
    if (renderer_ != nullptr) SDL_RenderSetViewport(renderer_, nullptr);
}

void WebHost::handle(const SDL_Event& e)
{
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            fitBackbuffer();
            resized();
        }
        return;
    }
    // Pads plugged in or pulled out count whatever the app is doing.
    if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            std::erase_if(padOnDialog_, [&](const auto& held) { return held.first == e.cdevice.which; });
        }
        input_.handle(e);
        return;
    }
    // In the background (hidden, or upright behind the notice) nothing the
    // player does reaches the game.
    if (!background_) play(e);
}

// While one of the app's dialogs is open the game gets no input, as on a
// phone where the dialog is a window of its own: no press begins, no key,
// pad button or stick reaches it (the page keeps the dialog's keys, and a
// pad works the dialog). What was pressed before still ends in the game.
bool WebHost::dialogTakes(const SDL_Event& e)
{
    if (e.type == SDL_CONTROLLERBUTTONUP && padOnDialog_.erase({e.cbutton.which, e.cbutton.button}) != 0) return true;
    if (java_->openDialogs().empty()) return false;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONUP: return true;
    case SDL_CONTROLLERBUTTONDOWN: {
        padOnDialog_.insert({e.cbutton.which, e.cbutton.button});
        const char* action = nullptr;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: action = "press"; break;
        case SDL_CONTROLLER_BUTTON_B: action = "back"; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: action = "previous"; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: action = "next"; break;
        default: break;
        }
        if (action != nullptr) pageDialogPad(action);
        return true;
    }
    default: return false;
    }
}

// The back key reaches the game only while none of the app's dialogs is
// open (the dialog has it, as on a phone), and its release only for a press
// the game saw: a dialog opened by the first of several quick backs takes
// the others.
bool WebHost::backKeyTaken(const SDL_Event& e)
{
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) return false;
    if (!java_->openDialogs().empty()) return true;
    if (e.type == SDL_KEYDOWN) {
        if (e.key.repeat == 0) backDown_ = true;
        return false;
    }
    if (!backDown_) return true;
    backDown_ = false;
    return false;
}

void WebHost::play(const SDL_Event& e)
{
    if (dialogTakes(e) || backKeyTaken(e)) return;
    if (input_.handle(e)) return;  // keys and pads
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_ || finger_ ||
            !mouseBelieved())
            break;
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
        mousePoint_ = viewPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        events.touchEnded(kMouseTouch, mousePoint_);
        break;
    case SDL_FINGERDOWN:
        lastTouch_ = seconds();
        // The first finger plays; others are ignored until it lifts, as the
        // game's listeners take one touch at a time.
        if (finger_ || mouseDown_) break;
        finger_ = e.tfinger.fingerId;
        fingerPoint_ = viewPointNormalised(e.tfinger.x, e.tfinger.y);
        events.touchBegan(kFingerTouch, fingerPoint_);
        break;
    case SDL_FINGERMOTION:
        lastTouch_ = seconds();
        if (finger_ && *finger_ == e.tfinger.fingerId) {
            fingerPoint_ = viewPointNormalised(e.tfinger.x, e.tfinger.y);
            events.touchMoved(kFingerTouch, fingerPoint_);
        }
        break;
    case SDL_FINGERUP:
        lastTouch_ = seconds();
        if (finger_ && *finger_ == e.tfinger.fingerId) {
            finger_.reset();
            fingerPoint_ = viewPointNormalised(e.tfinger.x, e.tfinger.y);
            events.touchEnded(kFingerTouch, fingerPoint_);
        }
        break;
    default: break;
    }
}

// The browser's back is the back key, pressed and released. One that had
// no effect on the game (in a game, or behind the turn-your-phone notice)
// used up the page's history entry for nothing: the page says that the next
// one leaves.
void WebHost::browserBack()
{
    const std::size_t before = trace_->events();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_AC_BACK;
    handle(key);
    key.type = SDL_KEYUP;
    handle(key);
    if (trace_->events() == before) pageBackIgnored();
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
    if (ended_ || failed_) return;
    if (stage_ != Stage::running) {
        if (!launch()) {
            if (failed_) emscripten_cancel_main_loop();
            return;
        }
    }
    engine::Director& director = engine::Director::instance();
    trace_->setTime(static_cast<double>(steps_) * kStep);
    if ((pagePortrait() != 0) != portrait_) setBackground(hidden_, !portrait_);
    for (int n = pageTakeBacks(); n > 0; --n) browserBack();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);

    const double now = seconds();
    owed_ += now - last_;
    last_ = now;
    // The game's clock stands still in the background.
    if (background_) owed_ = 0;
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
    if (const Language language = currentLanguage(); language != language_) {
        language_ = language;
        pageLanguage(std::string(languageCode(language)).c_str());
        // Switched to it: the package is asked for afresh, even after a failure.
        if (language == kPackagedLanguage) languageFailed_ = false;
        awaitLanguage();
    }
    if (*language_ == kPackagedLanguage && !languageHere_ && !languageFailed_) (void)languageArrived();
    preloadLater();
    context_->drawFrame(director);
    SDL_RenderPresent(renderer_);
    const std::size_t caughtUp = audio_->resumeHeld();
    if (!audioStarted_ && audioRunning() != 0) {
        audioStarted_ = true;
        const std::string line = "sound output running; " + std::to_string(caughtUp) +
                                 " effect(s) started before it joined in step";
        pageDebug(line.c_str());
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
    // Everything else happens in the loop, a part at a time.
    emscripten_set_main_loop([] { g_host->frame(); }, 0, 1);
    return 0;
}
