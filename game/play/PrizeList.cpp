#include "game/play/PrizeList.h"
bool PrizeList::initContent() { create_playarea(); return true; }
void PrizeList::create_playarea() {}
void PrizeList::Methodcall(float) {}
bool PrizeList::onTouchBegan(engine::Touch&) { return true; }
