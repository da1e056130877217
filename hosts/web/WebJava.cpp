/*
 * Passes the game's Java calls on to the page and brings the page's replies back into the game.
 * Calls go out at once through the EM_JS functions, which copy their strings before they return.
 * Replies wait: a video's closing time and the dialog answers stay in members until update() reads
 * them and calls the registered native methods, so the game hears of neither unless the host keeps
 * calling update() with an advancing clock.
 */
#include "hosts/web/WebJava.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/JavaBridge.h"

namespace {

// How long the stand-in rewarded video "plays".
constexpr double kVideoSeconds = 1.0;

// clang-format off
EM_JS(void, pageShowDialog, (const char* id, const char* title, const char* message, const char* button1,
                             const char* button2, const char* button3), {
    quizzaroPage.showDialog(UTF8ToString(id), UTF8ToString(title), UTF8ToString(message),
                            [UTF8ToString(button1), UTF8ToString(button2), UTF8ToString(button3)]);
});
// The browser's languages, one a line (a tag holds no line break).
EM_JS(char*, pageLanguages, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    var text = Array.from(list, String).join("\n");
    var size = lengthBytesUTF8(text);
    var out = _malloc(size + 1);
    if (out) stringToUTF8(text, out, size + 1);
    return out;
});
EM_JS(void, pageVibrate, (int milliseconds), { quizzaroPage.vibrate(milliseconds); });
EM_JS(void, pageJavaCall, (const char* method), { quizzaroPage.javaCall(UTF8ToString(method)); });
// clang-format on

}  // namespace

bool WebJava::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                             std::span<const engine::JavaArg> args)
{
    if (!StandInJava::callStaticVoid(classPath, method, signature, args)) return false;
    if (method == "vibrate" && !args.empty()) {
        // get_if gives null for an argument that is not an int, which is then passed over. A
        // negative length such as -5 goes out as 0, the value cancelVibrate sends.
        if (const int* ms = std::get_if<int>(&args[0])) pageVibrate(std::max(*ms, 0));
    }
    return true;
}

std::vector<std::string> WebJava::deviceLanguages()
{
    std::vector<std::string> languages;
    char* list = pageLanguages();
    if (list == nullptr) return languages;
    std::string_view rest(list);
    while (!rest.empty()) {
        // For the lines "en-GB" and "en", end is first 5: "en-GB" is copied out and rest becomes
        // "en". Then end is npos, substr takes all that is left and rest turns empty, which ends
        // the loop. An empty line (end 0) adds nothing.
        const std::size_t end = rest.find('\n');
        if (end != 0) languages.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    std::free(list);
    return languages;
}

void WebJava::onVoidCall(std::string_view method)
{
    const std::string name(method);
    pageJavaCall(name.c_str());
    if (method == "showAd") engine::log("web: no banner advertisement here");
    else if (method == "hideAd") engine::log("web: banner advertisement hidden (none was shown)");
    else if (method == "displayInterstitial") engine::log("web: no full-screen advertisement here");
    else if (method == "openShare") engine::log("web: no share sheet here");
    else if (method == "ShowRewardedVideo") {
        engine::log("web: rewarded video counted as watched");
        // Counted from the last update(), not from the moment of the call: with clock_ at 12.0 the
        // first update at 13.0 or later reports it. A second request before that only moves the
        // time, so both get one report.
        videoClosesAt_ = clock_ + kVideoSeconds;
    } else if (method == "cancelVibrate") {
        pageVibrate(0);
    }
}

void WebJava::onDialog(const OpenDialog& d)
{
    pageShowDialog(d.id.c_str(), d.title.c_str(), d.message.c_str(), d.labels[0].c_str(), d.labels[1].c_str(),
                   d.labels[2].c_str());
}

void WebJava::update(double clock)
{
    clock_ = clock;
    if (videoClosesAt_ && clock >= *videoClosesAt_) {
        // Cleared before the callback, so that a video the game starts from inside it keeps its
        // own closing time.
        videoClosesAt_.reset();
        videoRequested = false;
        if (auto* t = engine::trace()) t->native("callSetRewardedVideoClosed", {true});
        if (auto& fn = engine::nativeMethods().setRewardedVideoClosed) fn(true);
    }
    // Taken out first: an answer that arrives during a callback goes into answers_ for the next
    // update and cannot disturb this loop.
    auto answers = std::move(answers_);
    answers_.clear();
    for (const auto& answer : answers) {
        const std::string& id = answer.first;
        const int which = answer.second;
        auto& open = openDialogs();
        const auto it = std::find_if(open.begin(), open.end(), [&](const OpenDialog& o) { return o.id == id; });
        if (it == open.end()) continue;  // answered twice, or never opened: the game hears of it once
        // Off the list before the game is told, so a repeated answer finds nothing. `id` refers to
        // the local answers and outlives the erased dialog.
        open.erase(it);
        if (auto* t = engine::trace()) t->native("alertDidDismiss", {id, which});
        if (auto& fn = engine::nativeMethods().alertDidDismiss) fn(id, which);
    }
}
