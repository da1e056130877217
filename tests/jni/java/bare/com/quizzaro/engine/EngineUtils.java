package com.quizzaro.engine;

// A utility class without vibrate or cancelVibrate.
public class EngineUtils {
}
