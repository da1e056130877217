// The native dialogs' result dispatch. The Java part needs an id to be unique
// only among the dialogs still open, so a dialog opened from a callback may
// get back the id of the one just closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "game/frame/Globals.h"
#include "game/frame/NativeAlert.h"

namespace {

// A Java part that reuses one id for every dialog, as it may once the
// dialog before was closed.
class OneIdJava final : public engine::JavaBridge {
public:
    bool callStaticVoid(std::string_view, std::string_view, std::string_view, std::span<const engine::JavaArg>) override
    {
        return true;
    }
    std::optional<std::string> callStaticString(std::string_view, std::string_view method, std::string_view,
                                                std::span<const engine::JavaArg>) override
    {
        if (method != "showNativeAlert") return std::nullopt;
        return std::string("7");
    }
};

class NativeAlertDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        NativeAlert::clearRegistry();
        engine::setJava(std::make_unique<OneIdJava>());
        savedPopupTap = isPopupTap;
    }
    void TearDown() override
    {
        NativeAlert::clearRegistry();
        engine::setJava(nullptr);
        isPopupTap = savedPopupTap;
    }
    bool savedPopupTap = false;
};

}  // namespace

TEST_F(NativeAlertDispatch, ADialogOpenedFromACallbackUnderTheSameIdKeepsItsOwnCallback)
{
    std::vector<std::string> calls;
    NativeAlert::showWithCallback("First", "m", "NO", "YES", "", 1, [&](int tag, ButtonType button) {
        calls.push_back("first " + std::to_string(tag) + " " + std::to_string(static_cast<int>(button)));
        NativeAlert::showWithCallback("Second", "m", "NO", "YES", "", 2, [&](int tag2, ButtonType button2) {
            calls.push_back("second " + std::to_string(tag2) + " " + std::to_string(static_cast<int>(button2)));
        });
    });

    NativeAlert::alertDidDismiss("7", -1);
    EXPECT_EQ(NativeAlert::pendingCount(), 1u) << "the dialog opened by the callback lost its entry";
    NativeAlert::alertDidDismiss("7", -2);
    NativeAlert::alertDidDismiss("7", -1);  // no dialog is open under 7 any more

    EXPECT_EQ(calls, (std::vector<std::string>{"first 1 1", "second 2 -1"}));
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
    EXPECT_FALSE(isPopupTap) << "the last result seen was a decline";
}

TEST_F(NativeAlertDispatch, TheEntryIsGoneWhenItsCallbackRuns)
{
    std::size_t pendingInCallback = 99;
    NativeAlert::showWithCallback("Only", "m", "NO", "YES", "", 0,
                                  [&](int, ButtonType) { pendingInCallback = NativeAlert::pendingCount(); });
    NativeAlert::alertDidDismiss("7", 3);
    EXPECT_EQ(pendingInCallback, 0u) << "a second result arriving from inside the callback would dispatch again";
}
