#pragma once
// The app's Java part in the page: advertisements and sharing show nothing
// (a debug line each, on the console), a rewarded video counts as watched
// and reports closed a second later, native dialogs are the page's own modal
// dialog, and vibration is navigator.vibrate where the browser has it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/StandInJava.h"

class WebJava final : public StandInJava {
public:
    WebJava() : StandInJava({}) {}

    bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                        std::span<const engine::JavaArg> args) override;
    // navigator.languages, most preferred first.
    std::vector<std::string> deviceLanguages() override;

    // The host's step, at the game clock `clock`: reports a rewarded video
    // closed when its second is up, and delivers the page's dialog answers.
    void update(double clock);
    // The page's answer to a dialog (from its button handlers, between frames).
    void dialogAnswered(std::string id, int which) { answers_.emplace_back(std::move(id), which); }

protected:
    void onDialog(const OpenDialog& dialog) override;
    void onVoidCall(std::string_view method) override;

private:
    double clock_ = 0;
    std::optional<double> videoClosesAt_;
    std::vector<std::pair<std::string, int>> answers_;
};
