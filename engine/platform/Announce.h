#pragma once
// What a listening player needs to hear: the game says it here, and a host
// that has a screen reader to talk to (the web page) installs an announcer.
// Without one, nothing happens, and the game does not even build the text.

#include <functional>
#include <string_view>

namespace engine {

void announce(std::string_view text);
// Null (the default) switches announcements off.
void setAnnouncer(std::function<void(std::string_view)> announcer);
// Whether anybody listens: the game builds its texts only then.
[[nodiscard]] bool hasAnnouncer();

}  // namespace engine
