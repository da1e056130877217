package com.quizzaro.test;

// A class whose initialisation fails: every look-up on it fails.
public final class Broken {
    static {
        if (Boolean.parseBoolean("true")) throw new IllegalStateException("cannot start");
    }

    private Broken() {}

    public static void run() { Harness.record(Broken.class, "run"); }
}
