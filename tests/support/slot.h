// The vtable slot of a virtual member function: under the Itanium ABI its member-function pointer holds
// 1 + the byte offset of the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class MemberFn>
inline std::ptrdiff_t SlotOf(MemberFn fn) {
    static_assert(sizeof(MemberFn) == 2 * sizeof(void*), "Itanium member-function pointer");
    uintptr_t words[2];
    std::memcpy(words, &fn, sizeof(words));
    if ((words[0] & 1) == 0) return -1;  // not virtual
    return static_cast<std::ptrdiff_t>((words[0] - 1) / sizeof(void*));
}
