// NonCopyAble.h: CNonCopyAble, a base for wrappers that own an outside object and so must not
// be copied.
#pragma once

class CNonCopyAble {
protected:
    CNonCopyAble() = default;
    ~CNonCopyAble() = default;

public:
    CNonCopyAble(const CNonCopyAble&) = delete;
    CNonCopyAble& operator=(const CNonCopyAble&) = delete;
};
