#pragma once
// Keyboard and gamepad focus over the nodes the game named (Node::focusName):
// the ones a tap could reach right now, in reading order or by direction, and
// activation of one as a tap at its centre, through the event dispatcher and
// its gates exactly as a finger's. One per director.
//
// Reachable means: in the running scene outside a fade, input switched on,
// visible, not transparent and not scaled to 0 all the way up (unless an
// action runs on the node: an animation passing through 0), its centre on
// the screen, and its layer's touch listener (the nearest one bound to it or
// to a parent) enabled with no enabled swallowing listener above it, so that
// a tap at its centre is delivered to that listener.
//
// The focus shows only after the first key or button press (move) and hides
// on the next touch or mouse move (hide). While it shows, a focused node that
// stops being reachable (a popup over it, its layer gated) leaves the focus
// to the first node that is (or the one marked to come first, setFocusFirst),
// and gets it back once it is reachable again, unless the player has moved
// the focus on in the meantime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

struct FocusTarget {
    Node* node = nullptr;
    std::string name;
    Rect box;  // design coordinates, origin bottom left
};

enum class FocusMove { Next, Previous, Up, Down, Left, Right };

class FocusNavigator {
public:
    FocusNavigator();
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    // The named nodes a tap could reach right now, in reading order: rows
    // from the top, each from the left.
    [[nodiscard]] std::vector<FocusTarget> targets() const;

    // Shows the focus (where it was, else on the node marked to come first,
    // else the first in reading order, the last for Previous); when it
    // already shows, moves it: Next and Previous through the reading order
    // (wrapping), the directions to the nearest target that way, within
    // about 60 degrees of it (none: it stays).
    void move(FocusMove how);
    // A tap at the focused node's centre. When the focus was hidden, this
    // only shows it. False when nothing was tapped.
    bool activateFocused();
    // A tap at the centre of `node`, if it is a target now.
    bool activate(const Node* node);
    // Activates the target whose shortcuts hold `key` (case ignored).
    bool pickShortcut(char key);
    // Hides the focus (a touch, a mouse move); it is remembered.
    void hide();
    // Shows the focus on `node` if it is a target now (a copy of the screen
    // gave its own focus to that node's stand-in). False when it is not.
    bool focusOn(const Node* node);
    // How often the player's keys or pad moved or showed the focus (move()
    // and what calls it): a copy of the screen follows these moves, not
    // those the screen makes by itself (a popup taking the focus).
    [[nodiscard]] std::uint64_t playerMoves() const { return playerMoves_; }

    // The focused target while the focus shows, as the last key press or
    // update left it (the box as it was then; the node is kept alive).
    [[nodiscard]] std::optional<FocusTarget> focused() const;
    [[nodiscard]] bool shown() const { return shown_; }

    // Follows the screen: called by the director after every update, and by
    // the calls above. Reports a change of the shown focus to the trace.
    void sync();
    // Forgets everything (the director goes away).
    void clear();

private:
    // The last remembered node that is a target now, else the fallback.
    [[nodiscard]] std::optional<FocusTarget> current(const std::vector<FocusTarget>& list) const;
    // Drops remembered nodes no longer in the running scene.
    void prune();
    void remember(Node* node);
    void report(const std::optional<FocusTarget>& now);
    bool tapAt(const FocusTarget& target);

    bool shown_ = false;
    std::uint64_t playerMoves_ = 0;
    // Nodes focused, the latest last. Only compared with the nodes of the
    // running scene, never followed, so a node that is gone does no harm.
    std::vector<const Node*> chain_;
    // What the focus shows while no node of the chain is a target: the
    // first target then, kept while it stays one.
    const Node* fallback_ = nullptr;
    std::optional<FocusTarget> shownTarget_;
    RefPtr<Node> shownNode_;
    const Node* reported_ = nullptr;
    std::string reportedName_;
};

}  // namespace engine
