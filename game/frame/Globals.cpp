/*
 * Defines the shared globals with the start values that resetGameState() restores.
 */
#include "game/frame/Globals.h"

int CurrentQuestion = 1;
bool Music = true;
bool isMainScreen = false;
bool isPopupTap = false;
