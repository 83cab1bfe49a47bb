// The services a program installs into the lower layers' seams (global service pointers,
// hooks, providers), each undone when the scope ends: the IDE's start-up installs every part
// through one scope, as BuildServicesScope does for the build, so that nothing it installed
// outlives it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class ServiceScope
{
public:
    ServiceScope() = default;
    // Undoes every installation, the last one first.
    ~ServiceScope();
    ServiceScope(const ServiceScope &) = delete;
    ServiceScope &operator=(const ServiceScope &) = delete;

    // Sets a global service pointer for the scope's life. At the end the former value comes
    // back, unless something else has been installed there since (that one stays).
    template <class T, class U>
    void set(T *&slot, U *value)
    {
        T *const before = slot;
        T *const installed = value;
        slot = installed;
        atEnd([&slot, before, installed] {
            if (slot == installed)
                slot = before;
        });
    }

    // Sets a hook (a std::function) for the scope's life; at the end it is emptied.
    template <class R, class... Args, class F>
    void hook(std::function<R(Args...)> &slot, F &&value)
    {
        slot = std::forward<F>(value);
        atEnd([&slot] { slot = {}; });
    }

    // Takes out, at the end, a host installed through its library's setter: the setter is
    // given nullptr, unless another host has been installed since (that one stays).
    template <class T, class Get, class Set>
    void takeOutAtEnd(T *value, Get get, Set set)
    {
        atEnd([value, get, set] {
            if (get() == value)
                set(nullptr);
        });
    }

    // Any other undo, run at the end in reverse order of registration.
    void atEnd(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

    // Undoes everything installed so far, last first; the scope can be used again.
    void clear();

private:
    std::vector<std::function<void()>> m_undo;
};
