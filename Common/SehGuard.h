// SehGuard.h: runs code under a structured-exception frame of its own, as MSVC's __try/__except
// would, for a compiler that has neither. The frame sits on the thread's exception chain
// (fs:[0]), so handlers registered by the called code see their own exceptions first.
//
// When the filter returns EXCEPTION_EXECUTE_HANDLER, the frames above the guard are unwound
// (each gets its unwind call) and the guarded call returns false. EXCEPTION_CONTINUE_SEARCH
// passes the exception on to outer frames and, failing them, to the process's crash handling;
// EXCEPTION_CONTINUE_EXECUTION resumes at the faulting point. Code skipped by a handled fault
// does not run its C++ destructors. A C++ exception leaving the guarded code is caught and
// reported as a handled fault, so no exception crosses the guard.
#pragma once

#include <windows.h>

#include <type_traits>

namespace WySeh {

typedef LONG (*FaultFilter)(EXCEPTION_POINTERS* info, void* context);

// Calls body(bodyContext) under the guard. True when body returned, false when a fault inside
// it was handled.
bool CallGuarded(void (*body)(void*), void* bodyContext, FaultFilter filter,
                 void* filterContext);

// A filter that handles every exception.
LONG HandleEverything(EXCEPTION_POINTERS* info, void* context);

// Lambda form: Guarded([&] { ... }, [&](EXCEPTION_POINTERS* info) -> LONG { ... }).
template <typename Body, typename Filter>
bool Guarded(Body&& body, Filter&& filter) {
    typedef typename std::remove_reference<Body>::type BodyType;
    typedef typename std::remove_reference<Filter>::type FilterType;
    auto callBody = [](void* context) { (*static_cast<BodyType*>(context))(); };
    auto callFilter = [](EXCEPTION_POINTERS* info, void* context) -> LONG {
        return (*static_cast<FilterType*>(context))(info);
    };
    return CallGuarded(callBody, const_cast<void*>(static_cast<const void*>(&body)), callFilter,
                       const_cast<void*>(static_cast<const void*>(&filter)));
}

template <typename Body>
bool Guarded(Body&& body) {
    typedef typename std::remove_reference<Body>::type BodyType;
    auto callBody = [](void* context) { (*static_cast<BodyType*>(context))(); };
    return CallGuarded(callBody, const_cast<void*>(static_cast<const void*>(&body)),
                       HandleEverything, nullptr);
}

}  // namespace WySeh
