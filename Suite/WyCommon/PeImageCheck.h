// PeImageCheck.h: whether a file is a 32-bit x86 DLL image, checked from its headers before it
// is loaded.
#pragma once

#include <windows.h>

namespace WyPeImage {

// True for a readable file whose DOS, PE and optional headers say PE32, i386, DLL.
bool IsPe32I386Dll(const wchar_t* path);

}  // namespace WyPeImage
