#pragma once
// Draws the dialog on top of WindowDialog's stack over the game's frame: the
// game dimmed, a navy panel in a gold frame, the title in gold, the message
// and the buttons' labels in the game's own fonts (engine labels, so that
// any script the game's fonts hold shows), and the focus ring around the
// focused button.

#include <SDL_render.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Label.h"

namespace engine {
class SdlRenderer;
}

namespace desktop {

class WindowDialog;

class WindowDialogView {
public:
    // After the game's frame, before it is presented; nothing when no dialog is open.
    void draw(engine::SdlRenderer& context, SDL_Renderer* renderer, const WindowDialog& dialog);
    // Lets go of the labels (before the game's session ends).
    void clear();

private:
    void build(const WindowDialog& dialog);

    std::string shownId_;
    engine::Rect shownPanel_;
    engine::RefPtr<engine::Label> title_, message_;
    std::vector<engine::RefPtr<engine::Label>> labels_;
};

}  // namespace desktop
