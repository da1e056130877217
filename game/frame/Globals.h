#pragma once
// The game's global state, shared by every screen. Main thread only.

// 1-based number of the question being played; 17 once all sixteen are answered.
extern int CurrentQuestion;
// Sound is on for this app run (never stored).
extern bool Music;
// The loading screen now showing was entered from the main menu.
extern bool isMainScreen;
// The last native dialog was closed with its confirming button.
extern bool isPopupTap;
