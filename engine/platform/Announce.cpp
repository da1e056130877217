/*
 * Hands each text directly to the single installed callback, or drops it when there is none.
 */
#include "engine/platform/Announce.h"

#include <utility>

namespace engine {

namespace {
std::function<void(std::string_view)>& announcerHolder()
{
    // Constructed on first use, so it is ready even during static initialisation.
    static std::function<void(std::string_view)> fn;
    return fn;
}
}  // namespace

void announce(std::string_view text)
{
    if (auto& fn = announcerHolder()) fn(text);
}

void setAnnouncer(std::function<void(std::string_view)> announcer) { announcerHolder() = std::move(announcer); }

bool hasAnnouncer() { return static_cast<bool>(announcerHolder()); }

}  // namespace engine
