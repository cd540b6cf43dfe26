// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Included ahead of every source of the web build only. The C++ library of Debian's
// emscripten has no std::atomic_ref; the solver uses it for whole-word relaxed loads, stores
// and one compare-and-exchange. This supplies exactly those, on the compiler's atomic
// built-ins, which is what the library's own atomic_ref does; with a library that has it,
// this header adds nothing.

#include <atomic>
#include <version>

#if !defined(__cpp_lib_atomic_ref)
namespace std {

template <class T> class atomic_ref {
public:
    explicit atomic_ref(T& object) noexcept
        : object_(&object)
    {
    }
    T load(memory_order order = memory_order_seq_cst) const noexcept
    {
        return __atomic_load_n(object_, static_cast<int>(order));
    }
    void store(T value, memory_order order = memory_order_seq_cst) const noexcept
    {
        __atomic_store_n(object_, value, static_cast<int>(order));
    }
    bool compare_exchange_strong(
        T& expected, T desired, memory_order order = memory_order_seq_cst) const noexcept
    {
        return __atomic_compare_exchange_n(
            object_, &expected, desired, false, static_cast<int>(order), static_cast<int>(order));
    }

private:
    T* object_;
};

} // namespace std
#endif
