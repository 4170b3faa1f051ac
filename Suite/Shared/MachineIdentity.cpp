// MachineIdentity.cpp: identifiers made once and kept (see MachineIdentity.h).
#include "MachineIdentity.h"

#include <bcrypt.h>

#include "UniqueHandle.h"
#include "CommonConfig.h"
#include "HexText.h"
#include "ProductRegistry.h"
#include "NamedMutex.h"

namespace WyMachineIdentity {

namespace {

const wchar_t kMutexName[] = L"WyMachineIdentity_{8E0D3C51-2B6A-4F1E-9A77-5C3D2E1F0B94}";

bool Read(HKEY key, const wchar_t* valueName, std::string* id) {
    char text[40] = {};
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, std::string(valueName, valueName + wcslen(valueName)).c_str(),
                         nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    id->assign(text);
    return WyHex::Decode(*id, nullptr, 16);
}

}  // namespace

bool RandomBytes(unsigned char* out, DWORD bytes) {
    return BCryptGenRandom(nullptr, out, bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool GetOrCreate(const wchar_t* valueName, std::string* id) {
    // Two processes asking at once must keep the same identifier.
    CNamedMutex mutex;
    if (!mutex.Open(kMutexName)) return false;
    CNamedMutex::Scoped lock(mutex, 5000);
    if (!lock.owns()) return false;
    UniqueKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WyRegistry::kConfigKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    if (Read(key.get(), valueName, id)) return true;
    unsigned char bytes[16];
    if (!RandomBytes(bytes, sizeof(bytes))) return false;
    *id = WyHex::Encode(bytes, sizeof(bytes));
    std::string name(valueName, valueName + wcslen(valueName));
    return RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(id->c_str()),
                          static_cast<DWORD>(id->size() + 1)) == ERROR_SUCCESS;
}

}  // namespace WyMachineIdentity
