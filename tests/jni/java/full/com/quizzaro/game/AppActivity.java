package com.quizzaro.game;

import com.quizzaro.test.Harness;

// The activity with every method the library calls.
public class AppActivity {
    // Report the rewarded video closed from inside ShowRewardedVideo itself.
    public static boolean closeVideoAtOnce = false;

    public static void showAd() { Harness.record(AppActivity.class, "showAd"); }
    public static void hideAd() { Harness.record(AppActivity.class, "hideAd"); }
    public static void displayInterstitial() { Harness.record(AppActivity.class, "displayInterstitial"); }
    public static void openShare() { Harness.record(AppActivity.class, "openShare"); }

    public static void ShowRewardedVideo() {
        Harness.record(AppActivity.class, "ShowRewardedVideo");
        if (closeVideoAtOnce) callSetRewardedVideoClosed(true);
    }

    public static native void callSetRewardedVideoClosed(boolean closed);

    // What the advertising provider does when the player closes the video.
    public static void videoClosed(boolean closed) { callSetRewardedVideoClosed(closed); }

    public static void reset() { closeVideoAtOnce = false; }
}
