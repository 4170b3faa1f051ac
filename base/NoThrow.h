// NoThrow.h: runs a body so that no exception leaves it. Every method the host or an atom calls
// across the engine's boundary, and every export, runs its body through it.
#pragma once

#include <type_traits>
#include <utility>

// Calls body(); when it throws, returns failure instead.
template <typename Result, typename Body>
Result NoThrow(Result failure, Body&& body) noexcept {
    try {
        return static_cast<Result>(std::forward<Body>(body)());
    } catch (...) {
        return failure;
    }
}

// Calls a body without a result; false when it threw.
template <typename Body>
bool NoThrow(Body&& body) noexcept {
    static_assert(std::is_void<decltype(body())>::value,
                  "a body with a result names its failure value");
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        return false;
    }
}
