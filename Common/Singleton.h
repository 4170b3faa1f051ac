// Singleton.h: WyUtils::CSingleton, the one way the engine builds its process-wide objects: the
// first caller moves a state word from 0 to 1 and builds the object, which then stands in the
// word as its address; callers arriving meanwhile yield until it does. The object is destroyed
// at process exit (at this module's unload in a DLL).
#pragma once

#include <windows.h>

#include <cstdlib>

namespace WyUtils {

template <typename T>
class CSingleton {
public:
    static T& Instance() {
        for (;;) {
            LONG_PTR state = reinterpret_cast<LONG_PTR>(
                InterlockedCompareExchangePointer(&s_pState, reinterpret_cast<void*>(1), nullptr));
            if (state == 0) {
                T* object = nullptr;
                try {
                    object = new T();
                } catch (...) {
                    InterlockedExchangePointer(&s_pState, nullptr);  // the next caller tries again
                    throw;
                }
                InterlockedExchangePointer(&s_pState, object);
                atexit(&Destroy);
                return *object;
            }
            if (state != 1) return *reinterpret_cast<T*>(state);
            Sleep(0);
        }
    }

protected:
    CSingleton() {}
    ~CSingleton() {}

private:
    static void Destroy() {
        T* object = static_cast<T*>(InterlockedExchangePointer(&s_pState, nullptr));
        delete object;
    }

    static void* volatile s_pState;  // null, 1 while building, then the object
};

template <typename T>
void* volatile CSingleton<T>::s_pState = nullptr;

}  // namespace WyUtils
