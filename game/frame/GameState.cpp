/*
 * Writes fixed starting values over state that would otherwise last from one run to the next; with
 * the generator reseeded, shuffles repeat the same sequence.
 */
#include "game/frame/GameState.h"

#include "game/frame/CommonClass.h"
#include "game/frame/Globals.h"
#include "game/frame/Language.h"
#include "game/frame/NativeAlert.h"
#include "game/questions/Shuffle.h"

void resetGameState()
{
    CurrentQuestion = 1;
    Music = true;
    isMainScreen = false;
    isPopupTap = false;
    setCurrentLanguage(Language::English);
    CommonClass::isAdShowing = true;
    NativeAlert::clearRegistry();
    sharedShuffleGenerator().seed(Mt19937::default_seed);
}
