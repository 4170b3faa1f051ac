// MachineIdentity.h: random identifiers that stand for this machine in usage reports. Each is
// made once, from the system's random generator, and kept in the suite's configuration key;
// nothing is derived from hardware addresses.
#pragma once

#include <windows.h>

#include <string>

namespace WyMachineIdentity {

// 16 random bytes.
bool RandomBytes(unsigned char* out, DWORD bytes);
// The identifier kept under valueName (32 lowercase hex digits), made on first use.
bool GetOrCreate(const wchar_t* valueName, std::string* id);

}  // namespace WyMachineIdentity
