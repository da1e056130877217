package com.quizzaro.game;

// An alert class without showNativeAlert.
public class NativeAlert {
    public static native void alertDidDismiss(String alertId, int which);

    public static void close(String alertId, int which) { alertDidDismiss(alertId, which); }
}
