#include "game/menus/ExitPopup.h"
bool ExitPopup::initContent() { create_playarea(); return true; }
void ExitPopup::create_playarea() {}
bool ExitPopup::onTouchBegan(engine::Touch&) { return true; }
