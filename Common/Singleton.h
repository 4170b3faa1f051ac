// Singleton.h: WyUtils::CSingleton, the one object of a class per process, built on first use
// by one thread (the others yield until it is there) and destroyed at process exit.
#pragma once

#include <windows.h>
#include <stdlib.h>

#include <new>

namespace WyUtils {

template <typename T>
class CSingleton {
public:
    // The object; T needs a default constructor reachable from CSingleton<T>.
    static T& GetInstance() {
        LONG state = ::InterlockedCompareExchange(&s_state, kBuilding, 0);
        if (state == 0) {
            T* object = nullptr;
            try {
                object = new (Storage()) T();
            } catch (...) {
                ::InterlockedExchange(&s_state, 0);  // the next caller tries again
                throw;
            }
            atexit(Destroy);
            ::InterlockedExchange(&s_state, static_cast<LONG>(reinterpret_cast<LONG_PTR>(object)));
            return *object;
        }
        while (state == kBuilding) {
            ::Sleep(0);
            state = s_state;
        }
        return *reinterpret_cast<T*>(static_cast<LONG_PTR>(state));
    }

protected:
    CSingleton() {}
    ~CSingleton() {}

private:
    static const LONG kBuilding = 1;  // 0: not built; then the object's address

    static void* Storage() {
        alignas(T) static unsigned char storage[sizeof(T)];
        return storage;
    }
    static void Destroy() { static_cast<T*>(Storage())->~T(); }

    static volatile LONG s_state;
};

template <typename T>
volatile LONG CSingleton<T>::s_state = 0;

}  // namespace WyUtils
