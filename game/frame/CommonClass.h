#pragma once
// Calls into the app's Java part: advertising, vibration, sharing, and the
// rewarded video's closed flag.

// JNI path of the app's activity class.
extern const char* AppActivityClassName;
// JNI path of the engine's Java utility class (vibration).
extern const char* EngineUtilsClassName;

class CommonClass {
public:
    // The banner is showing; set after a successful show or hide call.
    static bool isAdShowing;

    static void showAd();
    static void hideAd();
    static void FullAd();
    // Stores "isVideoClosed" = false, then asks for a rewarded video.
    static void ShowRewardedVideo();
    static void openShareScreen();
    static void Vibrate(int n);
    static void CancelVibrate();
    static void setRewardedVideoClosed();
    static bool checkRewardedVideoClosed();
};
