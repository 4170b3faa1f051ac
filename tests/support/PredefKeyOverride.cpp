// PredefKeyOverride.cpp: per-process replacement of a predefined registry root for tests.
#include "support/PredefKeyOverride.h"

#include "UniqueHandle.h"

namespace WyTest {

CPredefKeyOverride::CPredefKeyOverride(HKEY root)
    : m_scratch(L"predef"), m_root(root), m_bActive(false) {
    m_bActive = m_scratch.key() && RegOverridePredefKey(m_root, m_scratch.key()) == ERROR_SUCCESS;
}

CPredefKeyOverride::~CPredefKeyOverride() {
    if (m_bActive) RegOverridePredefKey(m_root, nullptr);
}

bool CPredefKeyOverride::SetDword(const wchar_t* subKey, const wchar_t* name, DWORD value) {
    UniqueKey key;
    if (RegCreateKeyExW(m_scratch.key(), subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

bool CPredefKeyOverride::SetString(const wchar_t* subKey, const wchar_t* name,
                                   const std::wstring& value, DWORD type) {
    UniqueKey key;
    if (RegCreateKeyExW(m_scratch.key(), subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

}  // namespace WyTest
