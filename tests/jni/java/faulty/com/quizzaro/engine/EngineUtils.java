package com.quizzaro.engine;

import com.quizzaro.test.Harness;

// A utility class whose methods have other signatures than the library's.
public class EngineUtils {
    public static void vibrate(long n) { Harness.record(EngineUtils.class, "vibrate", n); }

    public static int cancelVibrate() {
        Harness.record(EngineUtils.class, "cancelVibrate");
        return 0;
    }
}
