#include "game/play/WrongAns.h"
bool WrongAns::initContent() { return true; }
void WrongAns::create_playarea(std::string, std::string, bool) {}
void WrongAns::TimeOver_PlayArea(std::string, std::string) {}
void WrongAns::LatsQuest_PlayArea() {}
bool WrongAns::onTouchBegan(engine::Touch&) { return true; }
