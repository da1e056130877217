package com.quizzaro.game;

import com.quizzaro.test.Harness;

// An alert class that returns null for the title "null", throws for the
// title "throw", and can report a result with a null id.
public class NativeAlert {
    private static int next = 1;

    public static String showNativeAlert(String title, String message, String button1, String button2,
                                         String button3) {
        Harness.record(NativeAlert.class, "showNativeAlert", title, message, button1, button2, button3);
        if ("null".equals(title)) return null;
        if ("throw".equals(title)) throw new IllegalArgumentException("no dialogs today");
        return "alert-" + (next++);
    }

    public static native void alertDidDismiss(String alertId, int which);

    public static void close(String alertId, int which) { alertDidDismiss(alertId, which); }
}
