#pragma once
// Intrusive reference counting with an auto-release pool.
//
// Every engine object starts with one reference. `autorelease()` hands that
// reference to the pool, which drops it at the end of the frame; whoever
// retains the object in between (a parent node, a running action) keeps it
// alive past that point.

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() noexcept { ++refs_; }
    void release() noexcept
    {
        assert(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    Ref* autorelease();
    [[nodiscard]] std::uint32_t referenceCount() const noexcept { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    std::uint32_t refs_ = 1;
};

// Holds one reference to a Ref-derived object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    [[nodiscard]] T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// The frame's release step: drops the references handed over by autorelease().
class AutoreleasePool {
public:
    void add(Ref* r) { pending_.push_back(r); }
    void drain();
    [[nodiscard]] std::size_t size() const noexcept { return pending_.size(); }
    ~AutoreleasePool() { drain(); }

private:
    std::vector<Ref*> pending_;
    std::vector<Ref*> draining_;
};

AutoreleasePool& releasePool();

}  // namespace engine
