#include "engine/core/Ref.h"

namespace engine {

Ref* Ref::autorelease()
{
    releasePool().add(this);
    return this;
}

void AutoreleasePool::drain()
{
    // Releasing can destroy objects whose destructors autorelease others:
    // keep draining until nothing is left.
    while (!pending_.empty()) {
        draining_.swap(pending_);
        for (Ref* r : draining_) r->release();
        draining_.clear();
    }
}

AutoreleasePool& releasePool()
{
    static AutoreleasePool pool;
    return pool;
}

}  // namespace engine
