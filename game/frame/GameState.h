#pragma once
// Puts every piece of the game's process-wide state back as it is when the
// process starts: the globals, the shared shuffle generator, the dialog
// registry and the banner flag. Hosts call it before each run they host in
// one process (the monkey's games, in-process tests).
void resetGameState();
