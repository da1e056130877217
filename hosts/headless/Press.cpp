/*
 * Translates one Press into calls on the global Director, so callers need not know which engine
 * part handles it; shortcut is read only for Press::Shortcut.
 */
#include "hosts/headless/Press.h"

#include "engine/director/Director.h"

namespace headless {

void deliverPress(Press press, char shortcut)
{
    engine::Director& director = engine::Director::instance();
    engine::FocusNavigator& focus = director.focus();
    switch (press) {
    case Press::Back:
        // A back press is a whole stroke: the release follows in the same call, so the key is not
        // left held.
        director.eventDispatcher().keyPressed(engine::KeyCode::Back);
        director.eventDispatcher().keyReleased(engine::KeyCode::Back);
        break;
    case Press::Next: focus.move(engine::FocusMove::Next); break;
    case Press::Previous: focus.move(engine::FocusMove::Previous); break;
    case Press::Up: focus.move(engine::FocusMove::Up); break;
    case Press::Down: focus.move(engine::FocusMove::Down); break;
    case Press::Left: focus.move(engine::FocusMove::Left); break;
    case Press::Right: focus.move(engine::FocusMove::Right); break;
    case Press::Activate: focus.activateFocused(); break;
    case Press::Shortcut: focus.pickShortcut(shortcut); break;
    }
}

}  // namespace headless
