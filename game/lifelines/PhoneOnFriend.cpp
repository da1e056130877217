#include "game/lifelines/PhoneOnFriend.h"
bool PhoneOnFriend::initContent() { return true; }
void PhoneOnFriend::create_playarea(int) {}
bool PhoneOnFriend::onTouchBegan(engine::Touch&) { return true; }
