// SuiteLibrary.cpp: loading our run-time DLLs for the tests (see SuiteLibrary.h).
#include "SuiteLibrary.h"

#include "support/TestSupport.h"

namespace WyTest {

CSuiteLibrary::CSuiteLibrary(const wchar_t* fileName)
    : m_strPath(ExeFolder() + L"\\" + fileName), m_module(LoadLibraryW(m_strPath.c_str())) {}

FARPROC CSuiteLibrary::Proc(const char* name) const {
    return m_module ? GetProcAddress(m_module.get(), name) : nullptr;
}

}  // namespace WyTest
