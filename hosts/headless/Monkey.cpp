#include "hosts/headless/Monkey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/frame/Globals.h"
#include "game/menus/MainScreen.h"
#include "game/play/Playarea.h"
#include "hosts/Session.h"
#include "hosts/StandInJava.h"
#include "hosts/headless/Press.h"

namespace headless {

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60.0;
// The longest any screen may keep every touch off: the home button's 10 s
// gate plus the fades that follow it, with room to spare.
constexpr double kLongestGate = 15.0;
// A game longer than this is stuck: sixteen questions with full countdowns,
// popups and fades take far less.
constexpr double kLongestGame = 16 * 120.0;
// Games per launch: the monkey starts the app afresh after this many, so that
// launch itself and the first game after it are played often.
constexpr std::uint64_t kGamesPerLaunch = 20;

struct Failure {
    std::string what;
};

class Monkey {
public:
    Monkey(const Options& opt, TraceWriter& trace) : opt_(opt), trace_(trace), rng_(*opt.monkeySeed) {}

    int run()
    {
        std::uint64_t game = 0;
        while (game < opt_.monkeyGames) {
            launch();
            for (std::uint64_t i = 0; i < kGamesPerLaunch && game < opt_.monkeyGames; ++i) {
                ++game;
                if (!playOneGame(game)) return 1;
            }
            endSession();
        }
        std::fprintf(stderr, "quizzaro: monkey seed %llu: %llu games played, no invariant broken; %s\n",
                     static_cast<unsigned long long>(*opt_.monkeySeed), static_cast<unsigned long long>(game),
                     summary().c_str());
        return 0;
    }

private:
    void launch()
    {
        auto java = std::make_unique<StandInJava>(std::set<std::string, std::less<>>{});
        java_ = java.get();
        SessionConfig cfg;
        cfg.assetFolders = opt_.assets.empty() ? ::defaultAssetFolders() : std::vector<std::string>{opt_.assets};
        cfg.quiet = true;
        cfg.language = opt_.language;
        cfg.arc4random = {};
        // The system random source, seeded from the monkey's own generator so
        // that a failure replays from its seed.
        std::mt19937 src(static_cast<std::uint32_t>(rng_()));
        std::vector<std::uint32_t> draws(257);
        for (auto& d : draws) d = static_cast<std::uint32_t>(src());
        cfg.arc4random = std::move(draws);
        cfg.date = LocalDate{2026, 1 + static_cast<int>(rng_() % 12), 1 + static_cast<int>(rng_() % 28)};
        setTrace(nullptr);
        startSession(cfg, std::move(java));
        clock_ = 0;
        menuNodes_ = 0;
        inMenu_ = false;
    }

    // Draws made bit for bit alike by every standard library, so that a seed
    // replays the same run natively and in the browser: the standard
    // distributions may round a draw up to the top of their range, and only
    // some libraries guard against it. Two draws never share one expression,
    // whose order of evaluation would be the compiler's choice.
    double unit() { return static_cast<double>(rng_() >> 11) * 0x1p-53; }  // [0, 1)
    bool chance(double p) { return unit() < p; }
    // In [a, b): 24 random bits, and a product rounded up to b taken back.
    float uniform(float a, float b)
    {
        const float u = static_cast<float>(rng_() >> 40) * 0x1p-24f;
        return std::min(a + (b - a) * u, std::nextafter(b, a));
    }
    Vec2 anywhere()
    {
        const float x = uniform(0, 1136);
        const float y = uniform(0, 640);
        return {x, y};
    }

    // The top-level game layer of the running scene.
    static KitLayer* screen()
    {
        Scene* s = Director::instance().getRunningScene();
        if (s == nullptr) return nullptr;
        for (const auto& c : s->getChildren()) {
            if (!c->gameClassName().empty()) return static_cast<KitLayer*>(c.get());
        }
        return nullptr;
    }

    // Points worth touching: the centres of the sprites on screen.
    void targets(std::vector<Vec2>& out) const
    {
        out.clear();
        Scene* s = Director::instance().getRunningScene();
        if (s == nullptr) return;
        s->visitInDrawOrder([&](Node& n) {
            if (n.type() != NodeType::Sprite) return;
            const Size size = n.getContentSize();
            if (size.width >= 1000 || size.width <= 0) return;  // backgrounds and empty sprites
            const Rect r = n.nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
            const Vec2 c(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
            if (c.x >= 0 && c.x <= 1136 && c.y >= 0 && c.y <= 640) out.push_back(c);
        });
    }

    void input()
    {
        EventDispatcher& ev = Director::instance().eventDispatcher();
        const auto view = [](Vec2 p) { return Vec2(p.x, 640 - p.y); };
        if (heldTouch_) {
            if (chance(0.3)) {
                ev.touchEnded(0, view(held_));
                heldTouch_ = false;
            } else if (chance(0.5)) {
                const float dx = uniform(-40, 40);
                const float dy = uniform(-40, 40);
                held_ = held_ + Vec2(dx, dy);
                ev.touchMoved(0, view(held_));
            }
            return;
        }
        if (backgrounded_) {
            if (chance(0.05)) {
                backgrounded_ = false;
                Application::instance()->applicationWillEnterForeground();
            }
            return;
        }
        if (!chance(0.06)) return;
        if (chance(0.1)) return pressKey();
        const double roll = unit();
        if (roll < 0.70) {
            targets(points_);
            Vec2 p = points_.empty() || chance(0.1) ? anywhere() : points_[rng_() % points_.size()];
            // Often the right option, so that games climb to the untimed
            // questions and the top prize as well.
            if (auto* play = dynamic_cast<Playarea*>(screen()); play && play->touchGateOpen() && chance(0.5)) {
                p = play->ansBoxPos[static_cast<std::size_t>(play->getFinalAns())];
            }
            ev.touchBegan(0, view(p));
            ev.touchEnded(0, view(p));
        } else if (roll < 0.78) {
            held_ = anywhere();
            heldTouch_ = true;
            ev.touchBegan(0, view(held_));
        } else if (roll < 0.84) {
            ev.keyPressed(KeyCode::Back);
            ev.keyReleased(KeyCode::Back);
        } else if (roll < 0.87) {
            backgrounded_ = true;
            Application::instance()->applicationDidEnterBackground();
        } else if (roll < 0.95) {
            auto& open = java_->openDialogs();
            if (!open.empty()) {
                const std::string id = open.back().id;
                open.pop_back();
                // Mostly "NO": a "YES" ends the app, which ends this launch.
                const int which = chance(0.8) ? -2 : chance(0.5) ? 0 : -1;
                if (auto& fn = nativeMethods().alertDidDismiss) fn(id, which);
            }
        } else {
            if (auto& fn = nativeMethods().setRewardedVideoClosed) fn(true);
        }
    }

    // A key or pad button: mostly focus moves and presses, sometimes an
    // option key or a touch that hides the focus.
    void pressKey()
    {
        // As with taps, often the right option, so that games climb.
        if (auto* play = dynamic_cast<Playarea*>(screen()); play && play->touchGateOpen() && chance(0.5)) {
            deliverPress(Press::Shortcut, static_cast<char>('1' + play->getFinalAns()));
            return;
        }
        const double roll = unit();
        if (roll < 0.5) {
            static constexpr Press kMoves[] = {Press::Next, Press::Previous, Press::Up,
                                               Press::Down, Press::Left,     Press::Right};
            deliverPress(kMoves[rng_() % 6]);
        } else if (roll < 0.8) {
            deliverPress(Press::Activate);
        } else if (roll < 0.95) {
            static constexpr char kKeys[] = "1234abcd";
            deliverPress(Press::Shortcut, kKeys[rng_() % 8]);
        } else {
            Director::instance().focus().hide();
        }
    }

    // The focus shows only on what a tap could reach: a node of the running
    // scene, seen, on the screen, on a layer whose touches are on and under
    // no popup that swallows them.
    static std::string focusBroken()
    {
        Director& d = Director::instance();
        const auto focused = d.focus().focused();
        if (!focused) return {};
        const std::string what = "the focus is on \"" + focused->name + "\", ";
        if (d.isInTransition() || !d.eventDispatcher().isEnabled()) return what + "where no touch is taken now";
        KitLayer* layer = nullptr;
        for (Node* n = focused->node; n != nullptr; n = n->getParent()) {
            // Scaled to 0 by an action it is only passing through 0.
            const bool flat = (n->getScaleX() == 0 || n->getScaleY() == 0) && n->getNumberOfRunningActions() == 0;
            if (!n->isVisible() || flat) return what + "which does not show";
            if (layer == nullptr) layer = dynamic_cast<KitLayer*>(n);
            if (n->getParent() == nullptr && n != d.getRunningScene()) return what + "which is not in the running scene";
        }
        if (layer == nullptr || layer->touchListener == nullptr || !layer->touchListener->isEnabled()) {
            return what + "whose layer takes no touch";
        }
        const Rect& box = focused->box;
        const Vec2 c(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        if (c.x < 0 || c.x > 1136 || c.y < 0 || c.y > 640) return what + "which is off the screen";
        if (KitLayer* top = screen(); top && layer != top) {
            bool above = false;
            for (const auto& child : top->getChildren()) {
                if (child.get() == layer) above = true;
            }
            if (!above) return what + "whose layer is not the screen's";
        }
        if (KitLayer* top = screen(); top) {
            bool passed = layer == top;
            for (const auto& child : top->getChildren()) {
                auto* popup = dynamic_cast<KitLayer*>(child.get());
                if (popup == nullptr || popup->touchListener == nullptr) continue;
                const TouchListener* l = popup->touchListener;
                if (passed && popup != layer && l->isEnabled() && l->isSwallowTouches()) {
                    return what + "under the popup " + std::string(popup->gameClassName());
                }
                if (popup == layer) passed = true;
            }
        }
        return {};
    }

    void fail(std::uint64_t game, const std::string& what) const
    {
        std::fprintf(stderr, "quizzaro: monkey seed %llu, game %llu, t=%.3f s: %s\n",
                     static_cast<unsigned long long>(*opt_.monkeySeed), static_cast<unsigned long long>(game), clock_,
                     what.c_str());
    }

    // Checks after a frame; an empty string when all hold.
    std::string check(double gameTime)
    {
        if (CurrentQuestion < 1 || CurrentQuestion > 17) return "CurrentQuestion is " + std::to_string(CurrentQuestion);
        Scene* s = Director::instance().getRunningScene();
        if (s == nullptr) return "no running scene";
        int layers = 0;
        for (const auto& c : s->getChildren()) layers += c->gameClassName().empty() ? 0 : 1;
        if (layers != 1) return "the running scene holds " + std::to_string(layers) + " game layers";
        KitLayer* top = screen();
        if (auto* play = dynamic_cast<Playarea*>(top)) {
            std::map<std::string_view, int> popups;
            for (const auto& c : play->getChildren()) {
                if (auto n = c->gameClassName(); !n.empty() && n != "EasyQuestion") ++popups[n];
            }
            for (const auto& [name, count] : popups) {
                if (count > 1) return std::to_string(count) + " popups " + std::string(name) + " at once";
            }
            for (std::size_t k = 0; k < 2; ++k) {
                const Sprite* life = play->lifeLine[k];
                const Sprite* badge = play->watchVideo[k];
                if (life && badge && life->getOpacity() == 160 && badge->getOpacity() == 255) {
                    return "lifeline " + std::to_string(k) + " is used up and shows its video badge";
                }
            }
            if (play->timeLeft < 0 || play->timeLeft > 60) return "countdown at " + std::to_string(play->timeLeft);
            const bool running = play->timerText && play->timerText->getNumberOfRunningActions() > 0;
            bool locked = false;
            for (auto* box : play->ansBox) {
                if (box && box->getImage() != "PA_AnsBox_Blue.png") locked = true;
            }
            if (running && locked) return "countdown running while an option is locked";
            if (running && CurrentQuestion >= 11) return "countdown running on untimed question " + std::to_string(CurrentQuestion);
            if (popups.count("WrongAns")) gameEnded_ = true;
            deepest_ = std::max(deepest_, CurrentQuestion);
        }
        if (auto broken = focusBroken(); !broken.empty()) return broken;
        // Touches come back on within the longest gate.
        if (answerable(top) || backgrounded_ || Director::instance().isInTransition()) offSince_ = clock_;
        else if (clock_ - offSince_ > kLongestGate) return "no touch reaches the screen for " + std::to_string(clock_ - offSince_) + " s";
        if (gameTime > kLongestGame && !gameEnded_) return "the game neither ended nor stayed playable";
        return {};
    }

    // Whether a touch could do something now on the topmost layer.
    static bool answerable(KitLayer* top)
    {
        if (top == nullptr) return false;
        EventDispatcher& ev = Director::instance().eventDispatcher();
        if (!ev.isEnabled()) return false;
        if (auto* menu = dynamic_cast<MainScreen*>(top)) return menu->background->getNumberOfRunningActions() == 0;
        if (top->gameClassName() == "LoadingScreen") return true;  // it leaves by itself
        // The play screen: its own listener, or the topmost popup's.
        KitLayer* layer = top;
        for (const auto& c : top->getChildren()) {
            if (!c->gameClassName().empty() && c->gameClassName() != "EasyQuestion") {
                layer = static_cast<KitLayer*>(c.get());
            }
        }
        return layer->touchGateOpen();
    }

    // A game is over, back in the menu or with the app: counted, and said
    // with when and how far, so that two runs of one seed compare line by line.
    void gameOver(std::uint64_t game, const char* how)
    {
        ++reached_[std::min(deepest_, 17)];
        if (opt_.quiet) return;
        const std::string depth = deepest_ >= 17 ? "all sixteen won" : "deepest question " + std::to_string(deepest_);
        std::fprintf(stderr, "quizzaro: monkey game %llu done at t=%.3f s, %s, %s\n",
                     static_cast<unsigned long long>(game), clock_, depth.c_str(), how);
    }

    bool playOneGame(std::uint64_t game)
    {
        const double start = clock_;
        gameEnded_ = false;
        deepest_ = 1;
        offSince_ = clock_;
        bool leftMenu = false;
        Director& d = Director::instance();
        for (;;) {
            if (d.hasEnded()) {
                // "YES" in the exit dialog: the app is gone; launch again.
                gameOver(game, "the app ended");
                endSession();
                launch();
                return true;
            }
            input();
            d.update(kFrame);
            clock_ += kFrame;
            KitLayer* top = screen();
            const bool menu = dynamic_cast<MainScreen*>(top) != nullptr && !d.isInTransition();
            if (menu && !inMenu_) {
                // The main menu is shown again: what the last game built is gone.
                const std::size_t nodes = Node::liveCount();
                if (menuNodes_ == 0) menuNodes_ = nodes;
                else if (nodes != menuNodes_) {
                    fail(game, "the main menu holds " + std::to_string(nodes) + " live nodes, first time " +
                                   std::to_string(menuNodes_));
                    return false;
                }
                if (leftMenu) {
                    inMenu_ = true;
                    trace_.setTime(clock_);
                    gameOver(game, "back in the menu");
                    return true;
                }
            }
            if (!menu) {
                if (inMenu_ || menuNodes_ != 0) leftMenu = true;
                inMenu_ = false;
            } else {
                inMenu_ = true;
            }
            const std::string broken = check(clock_ - start);
            if (!broken.empty()) {
                fail(game, broken);
                return false;
            }
        }
    }

    const Options& opt_;
    TraceWriter& trace_;
    std::mt19937_64 rng_;
    StandInJava* java_ = nullptr;
    std::vector<Vec2> points_;
    Vec2 held_;
    double clock_ = 0;
    double offSince_ = 0;
    std::size_t menuNodes_ = 0;
    bool heldTouch_ = false;
    bool backgrounded_ = false;
    bool gameEnded_ = false;
    bool inMenu_ = false;
    int deepest_ = 1;
    std::array<std::uint64_t, 18> reached_{};

public:
    // "question 1: n games, ..., won: n" for the closing line.
    [[nodiscard]] std::string summary() const
    {
        std::uint64_t past10 = 0;
        for (int q = 11; q <= 17; ++q) past10 += reached_[static_cast<std::size_t>(q)];
        return "deepest question reached: 1-5 in " +
               std::to_string(reached_[1] + reached_[2] + reached_[3] + reached_[4] + reached_[5]) + ", 6-10 in " +
               std::to_string(reached_[6] + reached_[7] + reached_[8] + reached_[9] + reached_[10]) + ", 11-16 in " +
               std::to_string(past10 - reached_[17]) + ", all sixteen won in " + std::to_string(reached_[17]) + " games";
    }
};

}  // namespace

int runMonkey(const Options& options, TraceWriter& trace)
{
    Monkey monkey(options, trace);
    return monkey.run();
}

}  // namespace headless
