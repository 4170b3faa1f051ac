// RegistryValueLookup.cpp: WyRegistryValueLookup.
#include "RegistryValueLookup.h"

#include "CommonLibrary.h"
#include "RegistryLink.h"
#include "RegistryValue.h"
#include "UniqueHandle.h"
#include "WyCommonApi.h"

namespace WyRegistryValueLookup {

namespace {

typedef decltype(WyRegSmartGetRootKey) GetRootKeyFn;

// The library's root names, resolved once; null when it is missing.
GetRootKeyFn* RootKeyCall() {
    static const CCommonLibrary library;
    static GetRootKeyFn* const getRoot = library.Get<GetRootKeyFn>("WyRegSmartGetRootKey");
    return getRoot;
}

}  // namespace

Found Look(const std::wstring& keyPath, const std::wstring& name, REGSAM view) {
    const size_t slash = keyPath.find(L'\\');
    GetRootKeyFn* const getRoot = RootKeyCall();
    HKEY root = nullptr;
    if (slash == std::wstring::npos || !getRoot ||
        !getRoot(keyPath.substr(0, slash).c_str(), &root) || !root)
        return Found::kUnknown;
    const UniqueKey key = WyRegistryLink::OpenPathItself(root, keyPath.substr(slash + 1),
                                                         KEY_QUERY_VALUE | view);
    const LONG rc = key ? WyRegistryValue::Exists(key.get(), name)
                        : static_cast<LONG>(::GetLastError());
    if (rc == ERROR_SUCCESS) return Found::kThere;
    return rc == ERROR_FILE_NOT_FOUND ? Found::kGone : Found::kUnknown;
}

}  // namespace WyRegistryValueLookup
