// The game for a screen reader in the page (page/access.js): what a tap could
// reach right now and the texts on screen, sent to the page whenever they
// change; the page's buttons press the nodes through the focus navigator, as
// a tap would, and the page's focus on one of them is the game's focus on
// its node; what the game announces goes to the page's live region. The
// page asks every few frames (quizzaro_access_poll), so this needs no hook
// in the host's loop.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/director/Director.h"
#include "engine/input/FocusNavigator.h"
#include "engine/platform/Announce.h"
#include "engine/scene/Label.h"
#include "game/frame/SceneKit.h"

namespace {

// clang-format off
EM_JS(void, pageAccessUpdate, (const char* json), {
    if (typeof quizzaroAccess !== "undefined") quizzaroAccess.update(UTF8ToString(json));
});
EM_JS(void, pageAccessAnnounce, (const char* text), {
    if (typeof quizzaroAccess !== "undefined") quizzaroAccess.announce(UTF8ToString(text));
});
// clang-format on

struct Text {
    std::string text;
    engine::Rect box;
};

// The node's content box in design coordinates (origin bottom left).
engine::Rect worldBox(const engine::Node& node)
{
    const engine::Size s = node.getContentSize();
    const engine::Affine m = node.nodeToWorldTransform();
    const engine::Vec2 corners[] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({0, s.height}),
                                    m.apply({s.width, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const engine::Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Shown: visible, not see-through and not scaled to nothing, up to the
// scene, and not kept from a listener.
bool shown(const engine::Node& node)
{
    for (const engine::Node* n = &node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible() || n->getOpacity() == 0 || n->getScaleX() == 0 || n->getScaleY() == 0 ||
            n->isAccessHidden()) {
            return false;
        }
    }
    return true;
}

// On the screen: its centre is (a text parked far away is not), as for a
// focus target.
bool onScreen(const engine::Rect& box)
{
    const engine::Size screen = engine::Director::instance().getWinSize();
    const float x = box.minX() + box.size.width / 2, y = box.minY() + box.size.height / 2;
    return x >= 0 && x <= screen.width && y >= 0 && y <= screen.height;
}

bool inside(const engine::Node& node, const engine::Node& ancestor)
{
    for (const engine::Node* n = &node; n != nullptr; n = n->getParent()) {
        if (n == &ancestor) return true;
    }
    return false;
}

// The texts a player sees: the labels shown on the screen, those of
// the topmost popup only while one covers the screen, less those that are a
// button's own text (the button's name says it), in reading order.
std::vector<Text> screenTexts(engine::Scene& scene, const std::vector<engine::FocusTarget>& targets)
{
    const engine::Node* cover = nullptr;
    std::vector<const engine::Label*> labels;
    scene.visitInDrawOrder([&](engine::Node& n) {
        if (const auto* layer = dynamic_cast<const KitLayer*>(&n);
            layer != nullptr && layer->touchListener != nullptr && layer->touchListener->isSwallowTouches() &&
            shown(*layer)) {
            cover = layer;
        }
        if (n.type() == engine::NodeType::Label) labels.push_back(static_cast<const engine::Label*>(&n));
    });
    std::vector<Text> texts;
    for (const engine::Label* label : labels) {
        if (label->getString().empty() || !shown(*label) || (cover != nullptr && !inside(*label, *cover))) continue;
        const engine::Rect box = worldBox(*label);
        if (!onScreen(box)) continue;
        const engine::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        // A button's own text: on the button's node, or on its box and said by its name.
        const bool onButton = std::any_of(targets.begin(), targets.end(), [&](const engine::FocusTarget& t) {
            return inside(*label, *t.node) ||
                   (t.box.contains(centre) && t.name.find(label->getString()) != std::string::npos);
        });
        if (!onButton) texts.push_back({label->getString(), box});
    }
    // Top to bottom by rows of the design's small text height, then left to right.
    std::stable_sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) {
        const auto row = [](const Text& t) { return std::lround(-t.box.maxY() / 24.0F); };
        return row(a) != row(b) ? row(a) < row(b) : a.box.minX() < b.box.minX();
    });
    // Texts next to each other on one line are read as one (a rung of the prize list:
    // "16 7,00,00,000", an option's letter and text).
    std::vector<Text> lines;
    for (Text& t : texts) {
        if (!lines.empty()) {
            engine::Rect& last = lines.back().box;
            const float height = std::min(last.size.height, t.box.size.height);
            const float apart = t.box.minX() - last.maxX();
            const float off = std::abs((last.minY() + last.maxY()) / 2 - (t.box.minY() + t.box.maxY()) / 2);
            if (off < height / 2 && apart >= 0 && apart < 2 * height) {
                lines.back().text += " " + t.text;
                const float x1 = std::max(last.maxX(), t.box.maxX());
                const float y0 = std::min(last.minY(), t.box.minY());
                const float y1 = std::max(last.maxY(), t.box.maxY());
                last = {last.minX(), y0, x1 - last.minX(), y1 - y0};
                continue;
            }
        }
        lines.push_back(std::move(t));
    }
    return lines;
}

nlohmann::json boxJson(const engine::Rect& r)
{
    return nlohmann::json::array(
        {std::lround(r.minX()), std::lround(r.minY()), std::lround(r.size.width), std::lround(r.size.height)});
}

// What the game announces goes to the page's live region from the start
// (the main menu's arrival at launch too).
[[maybe_unused]] const bool announcing = [] {
    engine::setAnnouncer([](std::string_view text) { pageAccessAnnounce(std::string(text).c_str()); });
    return true;
}();

class PageMirror {
public:
    void poll()
    {
        const std::string now = state();
        if (now == sent_) return;
        sent_ = now;
        pageAccessUpdate(sent_.c_str());
    }

    // The page's button `index` of the list it was last sent, named `name`:
    // pressed if that node is still there to be tapped.
    bool activate(int index, std::string_view name)
    {
        engine::FocusNavigator& focus = engine::Director::instance().focus();
        const engine::Node* node = find(focus, index, name);
        return node != nullptr && focus.activate(node);
    }

    // The page's focus went to that button: the game's focus goes to its node.
    bool focusOn(int index, std::string_view name)
    {
        engine::FocusNavigator& focus = engine::Director::instance().focus();
        const engine::Node* node = find(focus, index, name);
        return node != nullptr && focus.focusOn(node);
    }

private:
    // The node of the page's button `index` of the list it was last sent,
    // named `name`, if it is still a target; if the list moved on meanwhile,
    // the first of that name.
    static const engine::Node* find(const engine::FocusNavigator& focus, int index, std::string_view name)
    {
        const std::vector<engine::FocusTarget> targets = focus.targets();
        const auto at = static_cast<std::size_t>(index);
        if (index >= 0 && at < targets.size() && targets[at].name == name) return targets[at].node;
        for (const engine::FocusTarget& t : targets) {
            if (t.name == name) return t.node;
        }
        return nullptr;
    }

    static std::string state()
    {
        engine::Director& director = engine::Director::instance();
        const engine::FocusNavigator& focus = director.focus();
        nlohmann::json out = {{"focus", nullptr},
                              {"moves", focus.playerMoves()},
                              {"targets", nlohmann::json::array()},
                              {"texts", nlohmann::json::array()}};
        engine::Scene* scene = director.getRunningScene();
        if (scene == nullptr || director.hasEnded()) return out.dump();
        const std::vector<engine::FocusTarget> targets = focus.targets();
        if (const auto f = focus.focused(); f && focus.shown()) out["focus"] = f->name;
        for (const engine::FocusTarget& t : targets) {
            nlohmann::json target = {{"name", t.name}, {"box", boxJson(t.box)}};
            if (const std::optional<bool> pressed = t.node->accessPressed()) target["pressed"] = *pressed;
            if (!t.node->accessState().empty()) target["state"] = t.node->accessState();
            out["targets"].push_back(std::move(target));
        }
        for (const Text& t : screenTexts(*scene, targets)) {
            out["texts"].push_back({{"text", t.text}, {"box", boxJson(t.box)}});
        }
        // Text that is not UTF-8 is sent with U+FFFD in its place.
        return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    std::string sent_;
};

PageMirror& mirror()
{
    static PageMirror m;
    return m;
}

}  // namespace

// The page's mirror asks for the game's state; it comes back through
// quizzaroAccess.update when it has changed.
extern "C" EMSCRIPTEN_KEEPALIVE void quizzaro_access_poll() { mirror().poll(); }

// The page's button `index`, named `name`, was pressed: 1 if a tap reached
// its node, 0 if the node is gone or cannot be tapped now.
extern "C" EMSCRIPTEN_KEEPALIVE int quizzaro_access_activate(int index, const char* name)
{
    return name != nullptr && mirror().activate(index, name) ? 1 : 0;
}

// The page's focus went to its button `index`, named `name`: 1 if the
// game's focus is now on its node, 0 if the node is gone or not a target.
extern "C" EMSCRIPTEN_KEEPALIVE int quizzaro_access_focus(int index, const char* name)
{
    return name != nullptr && mirror().focusOn(index, name) ? 1 : 0;
}

// An arrow key on one of the page's buttons (0 to 3: up, down, left,
// right): the game's highlight moves that way now, so that the page's focus
// can follow it before the next key.
extern "C" EMSCRIPTEN_KEEPALIVE void quizzaro_access_move(int direction)
{
    static constexpr engine::FocusMove kMoves[] = {engine::FocusMove::Up, engine::FocusMove::Down,
                                                   engine::FocusMove::Left, engine::FocusMove::Right};
    if (direction < 0 || direction > 3) return;
    engine::Director::instance().focus().move(kMoves[direction]);
}

// The page's focus left the game's buttons: the game's highlight goes too,
// as on a touch.
extern "C" EMSCRIPTEN_KEEPALIVE void quizzaro_access_hide_focus() { engine::Director::instance().focus().hide(); }
