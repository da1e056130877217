#pragma once
// Native alert dialogs of the app's Java part, with a registry that routes
// each dialog's result to the callback it was shown with.

#include <cstddef>
#include <functional>
#include <string>

// JNI path of the Java alert class.
extern const char* NativeAlertClassName;

// The button a dialog was closed with, as its callback sees it.
enum class ButtonType : int {
    Confirm = 1,   // reported as -1: the button given as button2
    Decline = -1,  // reported as -2: the button given as button1
    Other = 0,     // any other report: button3, or closed without a button
};

class NativeAlert {
public:
    using Callback = std::function<void(int tag, ButtonType button)>;

    static void showWithCallback(std::string title, std::string message, std::string button1, std::string button2,
                                 std::string button3, int tag, Callback callback);
    static void show(std::string title, std::string message, std::string button1);
    // The dialog's result from the Java part.
    static void alertDidDismiss(const std::string& alertId, int which);
    // Dialogs whose result is still awaited.
    static std::size_t pendingCount();
    static void clearRegistry();
};
