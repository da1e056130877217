package com.quizzaro.game;

import com.quizzaro.test.Harness;

// The alert class: hands out ids "alert-1", "alert-2", ... (or a prefix or a
// fixed id that a test sets) and reports a dialog's result when told to.
public class NativeAlert {
    public static String idPrefix = "alert-";
    public static String fixedId = null;
    private static int next = 1;

    public static String showNativeAlert(String title, String message, String button1, String button2,
                                         String button3) {
        Harness.record(NativeAlert.class, "showNativeAlert", title, message, button1, button2, button3);
        for (String s : new String[] {title, message, button1, button2, button3}) Harness.watch(s);
        String id = fixedId != null ? new String(fixedId) : idPrefix + (next++);
        Harness.watch(id);
        return id;
    }

    // A look-up by the wrong signature would land here.
    public static String showNativeAlert(String title, String message, String button1) {
        Harness.record(NativeAlert.class, "showNativeAlert/3", title, message, button1);
        return "wrong";
    }

    public static native void alertDidDismiss(String alertId, int which);

    // The dialog with this id was closed.
    public static void close(String alertId, int which) { alertDidDismiss(alertId, which); }

    public static void reset() {
        idPrefix = "alert-";
        fixedId = null;
        next = 1;
    }
}
