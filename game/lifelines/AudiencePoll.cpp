#include "game/lifelines/AudiencePoll.h"
bool AudiencePoll::initContent() { return true; }
void AudiencePoll::create_playarea(int) {}
bool AudiencePoll::onTouchBegan(engine::Touch&) { return true; }
