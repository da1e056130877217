package com.quizzaro.game;

import com.quizzaro.test.Harness;

// An activity whose methods throw, or are not static.
public class AppActivity {
    // An exception whose description throws as well.
    public static final class Nasty extends RuntimeException {
        private static final long serialVersionUID = 1L;

        @Override
        public String toString() {
            throw new IllegalStateException("no description either");
        }
    }

    public static void showAd() {
        Harness.record(AppActivity.class, "showAd");
        throw new RuntimeException("no banner today");
    }

    public static void hideAd() {
        Harness.record(AppActivity.class, "hideAd");
        throw new Nasty();
    }

    public static void displayInterstitial() {
        Harness.record(AppActivity.class, "displayInterstitial");
        throw new IllegalStateException("line one\nline two");
    }

    public static void ShowRewardedVideo() {
        Harness.record(AppActivity.class, "ShowRewardedVideo");
        throw new UnsupportedOperationException("no video");
    }

    // Not static: a static look-up must not find it.
    public void openShare() { Harness.record(AppActivity.class, "openShare"); }

    public static native void callSetRewardedVideoClosed(boolean closed);
}
