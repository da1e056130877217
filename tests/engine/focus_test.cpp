// The focus navigator: which named nodes a keyboard or gamepad player can
// reach (exactly those a tap could), in what order the keys visit them, and
// activation as a tap that goes through the same listeners and gates.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Trace.h"
#include "engine/input/FocusNavigator.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Records the focus events, ignores everything else.
class FocusRecorder final : public TraceSink {
public:
    std::vector<std::string> events;
    void log(std::string_view) override {}
    void sound(std::string_view) override {}
    void volume(float, float) override {}
    void java(std::string_view, std::string_view, std::string_view, const std::vector<TraceValue>&, bool) override {}
    void native(std::string_view, const std::vector<TraceValue>&) override {}
    void setting(std::string_view, const TraceValue&) override {}
    void flush() override {}
    void scene(std::string_view) override {}
    void transition(std::string_view, float) override {}
    void added(std::string_view, int) override {}
    void removed(std::string_view, int) override {}
    void dialog(std::string_view, std::string_view, std::string_view, const std::vector<std::string>&) override {}
    void pause() override {}
    void resume() override {}
    void exit() override {}
    void focus(std::optional<std::string_view> name, const Rect&) override
    {
        events.push_back(name ? std::string(*name) : std::string("<hidden>"));
    }
};

}  // namespace

class FocusTest : public EngineTest {
protected:
    // A full-screen layer with a touch listener that, like the game's
    // screens, claims every touch and notes which of its buttons it was on,
    // unless its gate is closed.
    struct Layer {
        Node* node = nullptr;
        TouchListener* listener = nullptr;
        bool gateOpen = true;
        std::vector<std::string> pressed;
    };

    Layer& addLayer(int z, bool swallow)
    {
        auto& l = layers_.emplace_back(std::make_unique<Layer>());
        Layer* self = l.get();
        self->node = Node::create();
        self->node->setContentSize({1136, 640});
        scene->addChild(self->node, z);
        self->listener = TouchListener::create();
        self->listener->setSwallowTouches(swallow);
        self->listener->onTouchBegan = [self](Touch& t) {
            if (!self->gateOpen) return true;
            const Vec2 p = t.getLocation();
            for (const auto& c : self->node->getChildren()) {
                if (c->hitTest(p)) self->pressed.push_back(c->focusName().empty() ? "unnamed" : c->focusName());
            }
            return true;
        };
        events().addListenerWithSceneGraphPriority(self->listener, self->node);
        return *self;
    }

    Node* addButton(Layer& layer, const std::string& name, Vec2 at, Size size = {100, 50})
    {
        Node* b = Node::create();
        b->setContentSize(size);
        b->setAnchorPoint({0.5f, 0.5f});
        b->setPosition(at);
        b->setFocusName(name);
        layer.node->addChild(b);
        return b;
    }

    FocusNavigator& focus() { return Director::instance().focus(); }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& t : focus().targets()) out.push_back(t.name);
        return out;
    }
    std::string focusedName()
    {
        auto f = focus().focused();
        return f ? f->name : "<none>";
    }

    void TearDown() override
    {
        setTrace(nullptr);
        EngineTest::TearDown();
    }

    std::vector<std::unique_ptr<Layer>> layers_;
};

TEST_F(FocusTest, ReadingOrderIsRowsFromTheTopEachFromTheLeft)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "D", {855, 154});
    addButton(screen, "B", {855, 241});
    addButton(screen, "Prize list", {1079, 457}, {80, 80});
    addButton(screen, "Poll", {438, 451}, {80, 80});
    addButton(screen, "Quit", {93, 588});
    addButton(screen, "A", {281, 241});
    addButton(screen, "C", {281, 154});
    EXPECT_EQ(names(), (std::vector<std::string>{"Quit", "Poll", "Prize list", "A", "B", "C", "D"}));
}

// What keeps a named node out of reach, one thing at a time; each is also
// what keeps a tap at its centre from reaching its layer's listener or from
// being on it at all.
struct ReachCase {
    const char* name;
    void (*spoil)(Node* button, FocusTest* test);
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class FocusReachTest : public FocusTest, public testing::WithParamInterface<ReachCase> {
public:
    Layer& popup() { return addLayer(10, true); }
    Layer& see() { return addLayer(10, false); }
};

TEST_P(FocusReachTest, LeavesOutWhatATapCouldNotReach)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "Other", {800, 300});
    Node* button = addButton(screen, "Button", {200, 300});
    ASSERT_EQ(names(), (std::vector<std::string>{"Button", "Other"}));
    GetParam().spoil(button, this);
    for (const auto& t : focus().targets()) EXPECT_NE(t.name, "Button");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusReachTest,
    testing::Values(
        ReachCase{"Invisible", [](Node* b, FocusTest*) { b->setVisible(false); }},
        ReachCase{"ParentInvisible", [](Node* b, FocusTest*) { b->getParent()->setVisible(false); }},
        ReachCase{"Transparent", [](Node* b, FocusTest*) { b->setOpacity(0); }},
        ReachCase{"ScaledToZero", [](Node* b, FocusTest*) { b->setScale(0, 1); }},
        ReachCase{"ParentScaledToZero", [](Node* b, FocusTest*) { b->getParent()->setScale(0); }},
        ReachCase{"OffScreen", [](Node* b, FocusTest*) { b->setPosition(1300, 300); }},
        ReachCase{"Unnamed", [](Node* b, FocusTest*) { b->setFocusName(""); }},
        ReachCase{"Removed", [](Node* b, FocusTest*) { b->removeFromParent(); }},
        ReachCase{"ListenerOff",
                  [](Node* b, FocusTest*) {
                      std::vector<RefPtr<EventListener>> l;
                      Director::instance().eventDispatcher().touchListeners(l);
                      for (auto& x : l) {
                          if (x->owner() == b->getParent()) x->setEnabled(false);
                      }
                  }},
        ReachCase{"InputOff", [](Node*, FocusTest*) { Director::instance().eventDispatcher().setEnabled(false); }},
        ReachCase{"DuringAFade",
                  [](Node*, FocusTest*) { Director::instance().replaceScene(Scene::create(), 1.0f); }},
        ReachCase{"UnderASwallowingPopup", [](Node*, FocusTest* test) { static_cast<FocusReachTest*>(test)->popup(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FocusTest, APopupThatLetsTouchesThroughLeavesTheScreenBelowReachable)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "Below", {200, 300});
    Layer& overlay = addLayer(10, false);
    addButton(overlay, "Above", {800, 300});
    EXPECT_EQ(names(), (std::vector<std::string>{"Below", "Above"}));
    Layer& blocker = addLayer(20, true);
    blocker.listener->setEnabled(false);  // a disabled popup blocks nothing either
    EXPECT_EQ(names(), (std::vector<std::string>{"Below", "Above"}));
}

TEST_F(FocusTest, ActivationIsATapAtTheCentreThroughTheSameGates)
{
    Layer& screen = addLayer(0, false);
    Node* play = addButton(screen, "Play", {300, 300});
    addButton(screen, "Sound", {900, 300});

    // The first press only shows the focus, then Enter taps the focused node.
    EXPECT_FALSE(focus().activateFocused());
    EXPECT_TRUE(screen.pressed.empty());
    EXPECT_EQ(focusedName(), "Play");
    EXPECT_TRUE(focus().activateFocused());
    EXPECT_EQ(screen.pressed, (std::vector<std::string>{"Play"}));

    // A gated layer: the tap arrives and is ignored, and so is the activation.
    screen.pressed.clear();
    screen.gateOpen = false;
    touchBegan(300, 300);
    touchEnded(300, 300);
    EXPECT_TRUE(focus().activateFocused());
    EXPECT_TRUE(focus().activate(play));
    EXPECT_TRUE(screen.pressed.empty());

    // Its listener off: neither reaches it, and the focus has nothing to tap.
    screen.gateOpen = true;
    screen.listener->setEnabled(false);
    touchBegan(300, 300);
    EXPECT_FALSE(focus().activateFocused());
    EXPECT_FALSE(focus().activate(play));
    EXPECT_TRUE(screen.pressed.empty());
    screen.listener->setEnabled(true);

    // A swallowing popup over it takes the activation as it takes the tap.
    Layer& popup = addLayer(10, true);
    addButton(popup, "Close", {568, 100});
    advance(1.0 / 60);
    EXPECT_FALSE(focus().activate(play));
    EXPECT_TRUE(screen.pressed.empty());
    EXPECT_EQ(focusedName(), "Close");
    EXPECT_TRUE(focus().activateFocused());
    EXPECT_EQ(popup.pressed, (std::vector<std::string>{"Close"}));
    EXPECT_TRUE(screen.pressed.empty());
}

TEST_F(FocusTest, KeysMoveThroughTheOrderAndByDirection)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "Quit", {93, 588});
    addButton(screen, "Poll", {438, 451}, {80, 80});
    addButton(screen, "A", {281, 241});
    addButton(screen, "B", {855, 241});
    addButton(screen, "C", {281, 154});
    addButton(screen, "D", {855, 154});
    struct Step {
        FocusMove move;
        const char* lands;
    };
    const Step steps[] = {
        {FocusMove::Down, "Quit"},  // the first press shows the first in reading order
        {FocusMove::Down, "A"},      {FocusMove::Down, "C"},     {FocusMove::Down, "C"},  // nothing below: stays
        {FocusMove::Right, "D"},     {FocusMove::Up, "B"},       {FocusMove::Left, "A"},
        {FocusMove::Up, "Poll"},     {FocusMove::Previous, "Quit"}, {FocusMove::Previous, "D"},  // wraps
        {FocusMove::Next, "Quit"},
    };
    for (const Step& s : steps) {
        focus().move(s.move);
        EXPECT_EQ(focusedName(), s.lands);
    }
}

TEST_F(FocusTest, ShortcutsPickTheirNodeOnlyWhenItIsReachable)
{
    Layer& screen = addLayer(0, false);
    Node* a = addButton(screen, "A", {281, 241});
    a->setFocusShortcuts("a1");
    Node* b = addButton(screen, "B", {855, 241});
    b->setFocusShortcuts("b2");
    EXPECT_TRUE(focus().pickShortcut('2'));
    EXPECT_TRUE(focus().pickShortcut('A'));
    EXPECT_FALSE(focus().pickShortcut('c'));
    EXPECT_EQ(screen.pressed, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(focus().shown()) << "a shortcut does not show the focus";
    b->setVisible(false);
    EXPECT_FALSE(focus().pickShortcut('b'));
    EXPECT_EQ(screen.pressed.size(), 2u);
}

TEST_F(FocusTest, TheFocusFollowsPopupsAndComesBackAndIsReportedWhenItMovesOrHides)
{
    FocusRecorder recorder;
    setTrace(&recorder);
    Layer& screen = addLayer(0, false);
    addButton(screen, "Quit", {93, 588});
    addButton(screen, "Poll", {438, 451});
    focus().move(FocusMove::Next);
    focus().move(FocusMove::Next);
    EXPECT_EQ(focusedName(), "Poll");

    // A popup over it takes the focus, and gives it back when it goes.
    Layer& popup = addLayer(10, true);
    addButton(popup, "Close", {568, 100});
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Close");
    popup.node->removeFromParent();
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Poll");

    // Gated for a while (an answer locked in): nothing shows, then it is back.
    screen.listener->setEnabled(false);
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "<none>");
    screen.listener->setEnabled(true);
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Poll");

    focus().hide();
    EXPECT_FALSE(focus().shown());
    EXPECT_EQ(focusedName(), "<none>");
    advance(1.0 / 60);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"Quit", "Poll", "Close", "Poll", "<hidden>", "Poll", "<hidden>"}));
}

TEST_F(FocusTest, ANodeOutOfReachForAMomentGetsTheFocusBackUnlessThePlayerMovedOn)
{
    FocusRecorder recorder;
    setTrace(&recorder);
    Layer& screen = addLayer(0, false);
    addButton(screen, "Sound", {900, 580});
    Node* play = addButton(screen, "Play", {900, 355});
    addButton(screen, "Other", {300, 100});
    focus().move(FocusMove::Next);
    focus().move(FocusMove::Next);
    EXPECT_EQ(focusedName(), "Play");

    // Out of sight for one frame: the first target stands in, then it is back.
    play->setVisible(false);
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Sound");
    play->setVisible(true);
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Play");
    advance(1.0);
    EXPECT_EQ(focusedName(), "Play");

    // Moved on from the stand-in: that choice is the player's and stays.
    play->setVisible(false);
    advance(1.0 / 60);
    focus().move(FocusMove::Next);
    EXPECT_EQ(focusedName(), "Other");
    play->setVisible(true);
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Other");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Sound", "Play", "Sound", "Play", "Sound", "Other"}));
}

TEST_F(FocusTest, AButtonThatAnActionScalesThroughZeroKeepsTheFocus)
{
    FocusRecorder recorder;
    setTrace(&recorder);
    Layer& screen = addLayer(0, false);
    addButton(screen, "Sound", {900, 580});
    Node* play = addButton(screen, "Play", {900, 355});
    focus().move(FocusMove::Next);
    focus().move(FocusMove::Next);
    // A pulse: at once to 0, there for two frames, then back over a few.
    play->runAction(act::seq(act::scaleTo(0, 0.0f), act::delay(2.0 / 60), act::scaleTo(0.1, 1.0f)));
    for (int frame = 0; frame < 10; ++frame) {
        advance(1.0 / 60);
        EXPECT_EQ(focusedName(), "Play") << "frame " << frame;
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Sound", "Play"}));
}

TEST_F(FocusTest, ANodeMarkedToComeFirstTakesTheFocusWhenItArrives)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "Quit", {93, 588});
    // The first key press, and a popup opening over the focus, land on it
    // ahead of the reading order; moving on from it is as usual.
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "the focus showed before" : "the focus was hidden");
        if (shownBefore) focus().move(FocusMove::Next);
        Layer& popup = addLayer(10, true);
        addButton(popup, "Yes", {383, 196});
        addButton(popup, "No", {750, 196})->setFocusFirst(true);
        advance(1.0 / 60);
        if (!shownBefore) focus().move(FocusMove::Next);
        EXPECT_EQ(focusedName(), "No");
        focus().move(FocusMove::Next);
        EXPECT_EQ(focusedName(), "Yes");
        popup.node->removeFromParent();
        advance(1.0 / 60);
        focus().hide();
    }
}

TEST_F(FocusTest, ACopyOfTheScreenPutsTheFocusOnANodeAndTellsThePlayersMovesFromTheScreensOwn)
{
    Layer& screen = addLayer(0, false);
    addButton(screen, "Quit", {93, 588});
    Node* poll = addButton(screen, "Poll", {438, 451});
    Node* away = addButton(screen, "Away", {5000, 300});
    const std::uint64_t before = focus().playerMoves();

    // The copy's stand-in for "Poll" took the page's focus: the focus shows
    // there, and that is none of the player's moves in the game.
    EXPECT_TRUE(focus().focusOn(poll));
    EXPECT_TRUE(focus().shown());
    EXPECT_EQ(focusedName(), "Poll");
    EXPECT_FALSE(focus().focusOn(away)) << "a node a tap could not reach";
    EXPECT_EQ(focusedName(), "Poll");

    // A popup takes the focus and gives it back: the screen's own moves.
    Layer& popup = addLayer(10, true);
    addButton(popup, "Close", {568, 100});
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Close");
    popup.node->removeFromParent();
    advance(1.0 / 60);
    EXPECT_EQ(focusedName(), "Poll");
    EXPECT_EQ(focus().playerMoves(), before);

    // The player's keys count, whether they move the focus, show it or find
    // nothing that way.
    focus().move(FocusMove::Previous);
    EXPECT_EQ(focusedName(), "Quit");
    focus().move(FocusMove::Up);
    focus().hide();
    EXPECT_FALSE(focus().activateFocused()) << "the first press only shows the focus";
    EXPECT_EQ(focusedName(), "Quit");
    EXPECT_EQ(focus().playerMoves(), before + 3);
}

TEST_F(FocusTest, NothingIsReportedOrComputedUntilAKeyIsPressed)
{
    FocusRecorder recorder;
    setTrace(&recorder);
    Layer& screen = addLayer(0, false);
    addButton(screen, "Play", {300, 300});
    advance(1.0);
    focus().hide();
    EXPECT_FALSE(focus().shown());
    EXPECT_TRUE(recorder.events.empty());
}
