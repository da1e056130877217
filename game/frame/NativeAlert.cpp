#include "game/frame/NativeAlert.h"

#include <array>
#include <map>
#include <utility>

#include "engine/platform/JavaBridge.h"
#include "game/frame/Globals.h"

const char* NativeAlertClassName = "com/quizzaro/game/NativeAlert";

namespace {
using Entry = std::pair<int, NativeAlert::Callback>;
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> r;
    return r;
}
}  // namespace

void NativeAlert::showWithCallback(std::string title, std::string message, std::string button1, std::string button2,
                                   std::string button3, int tag, Callback callback)
{
    const std::array<engine::JavaArg, 5> args{std::move(title), std::move(message), std::move(button1),
                                              std::move(button2), std::move(button3)};
    auto id = engine::java().callStaticString(
        NativeAlertClassName, "showNativeAlert",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
        args);
    // Not found, or no id returned: there is no dialog whose result could come back.
    if (!id) return;
    if (callback) registry()[*id] = Entry(tag, std::move(callback));
}

void NativeAlert::show(std::string title, std::string message, std::string button1)
{
    showWithCallback(std::move(title), std::move(message), std::move(button1), "", "", 0, nullptr);
}

void NativeAlert::alertDidDismiss(const std::string& alertId, int which)
{
    auto it = registry().find(alertId);
    if (it == registry().end()) return;
    // Taken out before the callback runs: the callback may show another
    // dialog, which the Java part may give this same id now that this one is
    // closed, or may end the app.
    const int tag = it->second.first;
    Callback callback = std::move(it->second.second);
    registry().erase(it);
    ButtonType button = ButtonType::Other;
    if (which == -2) {
        isPopupTap = false;
        button = ButtonType::Decline;
    } else if (which == -1) {
        isPopupTap = true;
        button = ButtonType::Confirm;
    }
    callback(tag, button);
}

std::size_t NativeAlert::pendingCount() { return registry().size(); }
void NativeAlert::clearRegistry() { registry().clear(); }
