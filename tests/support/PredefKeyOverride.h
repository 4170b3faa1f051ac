// PredefKeyOverride.h: points a predefined root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) of this
// process at an empty scratch key for the object's lifetime, so that a test can set the
// product's settings without touching the keys that tests in other processes read.
#pragma once

#include <windows.h>

#include <string>

#include "support/TestSupport.h"

namespace WyTest {

class CPredefKeyOverride {
public:
    // root is replaced by a fresh key below a scratch key of this test.
    explicit CPredefKeyOverride(HKEY root);
    ~CPredefKeyOverride();
    CPredefKeyOverride(const CPredefKeyOverride&) = delete;
    CPredefKeyOverride& operator=(const CPredefKeyOverride&) = delete;

    bool active() const { return m_bActive; }
    // Writes a value below the replacement root, e.g. ("Software\\Halvorn\\Sweepkit", ...).
    bool SetDword(const wchar_t* subKey, const wchar_t* name, DWORD value);
    bool SetString(const wchar_t* subKey, const wchar_t* name, const std::wstring& value,
                   DWORD type = REG_SZ);

private:
    ScratchKey m_scratch;  // declared first: it must outlive the override
    HKEY m_root;
    bool m_bActive;
};

}  // namespace WyTest
