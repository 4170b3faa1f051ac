// CommonTestKit.h: helpers of the Common tests: the test-only binaries, the call log of the
// stand-in log library, "LastException.dat" stamps and folders of exact path lengths.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace CommonTest {

// A file of the test-only binaries (e.g. L"faultlog\\WyLogEx.dll") as a full Windows path.
std::wstring TestlibFile(const wchar_t* relative);
// The stand-in log library and the child host.
std::wstring FaultLogLibrary();
std::wstring ChildHost();

bool CopyTo(const std::wstring& source, const std::wstring& target);

// Lines of calls.txt that the stand-in library wrote in folder.
std::vector<std::string> CallLines(const std::wstring& folder);
int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix);
bool AnyContains(const std::vector<std::string>& lines, const std::string& text);

bool WriteStamp(const std::wstring& path, LONGLONG seconds);
// The first 8 bytes of the file; false when it is shorter or missing.
bool ReadStamp(const std::wstring& path, LONGLONG* seconds);

// Creates below base a folder whose full path is exactly length characters.
std::wstring MakeFolderOfLength(const std::wstring& base, size_t length);

// Runs the child host from folder with the given arguments and working folder.
WyTest::ProcessResult RunChild(const std::wstring& exe, const std::wstring& arguments,
                               const std::wstring& cwd);

bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace CommonTest
