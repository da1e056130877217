package com.quizzaro.engine;

import com.quizzaro.test.Harness;

// The engine's utility class, with probes for the bridge's own tests.
public class EngineUtils {
    public static void vibrate(int n) { Harness.record(EngineUtils.class, "vibrate", n); }
    // A look-up by the wrong signature would land here.
    public static void vibrate(long n) { Harness.record(EngineUtils.class, "vibrate", n); }
    public static void cancelVibrate() { Harness.record(EngineUtils.class, "cancelVibrate"); }

    // Every kind of argument the bridge passes.
    public static void probe(boolean b, int n, String s) { Harness.record(EngineUtils.class, "probe", b, n, s); }

    public static String echo(String s) {
        Harness.record(EngineUtils.class, "echo", s);
        return s;
    }

    // Texts made on the Java side, for the way back.
    public static String text(int which) {
        switch (which) {
            case 0: return "\u201CQuiz\u201D \uD83D\uDE00 \uD834\uDD1E \u20B9";
            case 1: return "lone \uD800 high, lone \uDC00 low, reversed \uDE00\uD83D";
            case 2: return "";
            case 3: return "nul\u0000inside";
            case 4: return "\uDBFF\uDFFF\uD800\uDC00";
            default: return null;
        }
    }
}
