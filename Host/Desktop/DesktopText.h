// DesktopText.h: the app's own words, from the string table of its resources; "%1".."%9" in a
// string stand for the arguments, in order.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace WyDesktopText {

// The string of that identifier; empty when the table has none.
std::wstring Load(UINT id);
// The string with %1, %2, ... replaced by the arguments.
std::wstring Format(UINT id, std::initializer_list<std::wstring> args);
// "3 files, 1.5 KB, 2 registry values, 4 other traces" (each part only when not 0, "nothing"
// when all are): the counts a question or a row names, in words.
std::wstring CountsInWords(unsigned long long files, unsigned long long bytes,
                           unsigned long long registry, unsigned long long others);

}  // namespace WyDesktopText
