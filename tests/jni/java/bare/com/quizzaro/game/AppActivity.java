package com.quizzaro.game;

// An activity without any of the methods the library calls.
public class AppActivity {
    public static native void callSetRewardedVideoClosed(boolean closed);

    public static void videoClosed(boolean closed) { callSetRewardedVideoClosed(closed); }
}
