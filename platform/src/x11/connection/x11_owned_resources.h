#pragma once

// What the program takes from the X server, owned: a pixmap, a GC or a window is freed once,
// when its owner goes, unless Release() hands it on first.

#include <X11/Xlib.h>

#include <utility>

namespace x11 {

template <class Id, int (*Free)(Display*, Id)>
class Owned {
public:
    Owned() = default;
    Owned(Display* display, Id id) : m_display(display), m_id(id) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : m_display(other.m_display), m_id(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_display = other.m_display;
            m_id = other.Release();
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Id Get() const { return m_id; }
    explicit operator bool() const { return m_id != Id{}; }
    // Hands the resource on: the owner no longer frees it.
    Id Release() { return std::exchange(m_id, Id{}); }
    // Frees it now.
    void Reset()
    {
        if (m_id != Id{})
            Free(m_display, m_id);
        m_id = Id{};
    }

private:
    Display* m_display = nullptr;
    Id m_id{};
};

using OwnedPixmap = Owned<Pixmap, XFreePixmap>;
using OwnedGc = Owned<GC, XFreeGC>;
using OwnedWindow = Owned<Window, XDestroyWindow>;

}  // namespace x11
