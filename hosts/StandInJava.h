#pragma once
// The app's Java part as the program stands it in: every static method the
// library calls exists (unless named missing) and does nothing visible. Each
// call is reported to the trace; native dialogs are kept open until a host
// closes them.

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

struct OpenDialog {
    std::string id;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;        // the non-empty labels, button1 first
    std::array<std::string, 3> labels;       // button1, button2, button3 as given
};

class StandInJava : public engine::JavaBridge {
public:
    explicit StandInJava(std::set<std::string, std::less<>> missing) : missing_(std::move(missing)) {}

    bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                        std::span<const engine::JavaArg> args) override;
    std::optional<std::string> callStaticString(std::string_view classPath, std::string_view method,
                                                std::string_view signature,
                                                std::span<const engine::JavaArg> args) override;

    std::vector<OpenDialog>& openDialogs() { return dialogs_; }
    // Set when a rewarded video was asked for and not yet reported closed.
    bool videoRequested = false;

protected:
    // What a host does besides recording: show a dialog for real, etc.
    virtual void onDialog(const OpenDialog&) {}
    virtual void onVoidCall(std::string_view) {}

private:
    bool report(std::string_view cls, std::string_view method, std::string_view sig,
                std::span<const engine::JavaArg> args);
    std::set<std::string, std::less<>> missing_;
    std::vector<OpenDialog> dialogs_;
    int nextId_ = 1;
};

// Splits "a,b,c" (empty parts dropped).
std::vector<std::string> splitList(std::string_view list);
