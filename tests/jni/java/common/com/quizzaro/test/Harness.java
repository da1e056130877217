package com.quizzaro.test;

import java.lang.ref.WeakReference;
import java.util.ArrayList;

// What every variant of the Java part shares: loading the library, and a log
// of the calls that reached Java, which the native test reads back.
public final class Harness {
    private static final ArrayList<String> calls = new ArrayList<>();
    private static final ArrayList<WeakReference<Object>> watched = new ArrayList<>();

    private Harness() {}

    public static void load(String path) {
        System.load(path);
    }

    // One line per call: "com/quizzaro/game/AppActivity.showAd()", strings
    // quoted with everything outside printable ASCII as \\uXXXX, so that the
    // native side can compare them without converting anything itself.
    public static synchronized void record(Class<?> cls, String method, Object... args) {
        StringBuilder line = new StringBuilder(cls.getName().replace('.', '/')).append('.').append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            Object a = args[i];
            if (a == null) line.append("null");
            else if (a instanceof String) line.append(quote((String) a));
            else if (a instanceof Integer) line.append("int ").append(a);
            else if (a instanceof Long) line.append("long ").append(a);
            else if (a instanceof Boolean) line.append("boolean ").append(a);
            else line.append(a.getClass().getName());
        }
        calls.add(line.append(')').toString());
    }

    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c >= 0x20 && c < 0x7F) b.append(c);
            else b.append(String.format("\\u%04X", (int) c));
        }
        return b.append('"').toString();
    }

    // Objects that must become unreachable once the native side is done with them.
    public static synchronized void watch(Object o) {
        watched.add(new WeakReference<>(o));
    }

    public static synchronized int watchedCount() {
        return watched.size();
    }

    public static synchronized int stillReachable() {
        for (int round = 0; round < 3; ++round) System.gc();
        int live = 0;
        for (WeakReference<Object> w : watched) {
            if (w.get() != null) ++live;
        }
        return live;
    }

    public static synchronized void reset() {
        calls.clear();
        watched.clear();
    }
}
