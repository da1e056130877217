#include "game/play/Playarea.h"
bool Playarea::initContent() { return true; }
void Playarea::create_playarea() {}
void Playarea::QuestionStart(float) {}
std::string Playarea::getMainQuestion() { return {}; }
std::string Playarea::getAnsBox(int) { return {}; }
std::string Playarea::getAnsinString() { return {}; }
int Playarea::getFinalAns() { return 0; }
void Playarea::TimerStart() {}
void Playarea::TimerStop() {}
std::string Playarea::guaranteedAmount(int) { return "0"; }
bool Playarea::onTouchBegan(engine::Touch&) { return true; }
