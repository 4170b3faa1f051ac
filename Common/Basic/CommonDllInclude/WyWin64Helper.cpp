// WyWin64Helper.cpp: the holder of the 64-bit helper object and the 64-bit key question (see
// WyWin64Helper.h).
#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"

#include <string>

#include "Common/WyCommonlib/WyCommon.h"
#include "Common/WyLog.h"
#include "NoThrow.h"

namespace WyWin64Helper {

CWyWin64Helper::CWyWin64Helper() : m_pWyWin64Helper(nullptr) {
    auto create = WyCommonLib::CreateWin64HelperFn();
    if (!create) return;
    m_pWyWin64Helper = create();
    if (m_pWyWin64Helper) Initialize();
}

CWyWin64Helper::~CWyWin64Helper() {
    auto destroy = WyCommonLib::DestroyWin64HelperFn();
    if (destroy) destroy(m_pWyWin64Helper);
    m_pWyWin64Helper = nullptr;
}

CWyWin64HelperImp* CWyWin64Helper::Imp() const {
    // An object of another class has another table of operations: calling through it would
    // land anywhere, so it counts as no object.
    return dynamic_cast<CWyWin64HelperImp*>(m_pWyWin64Helper);
}

#define WY_FORWARD(call)                  \
    CWyWin64HelperImp* imp = Imp();       \
    return imp ? imp->call : 0

BOOL CWyWin64Helper::Initialize() { WY_FORWARD(Initialize()); }
BOOL CWyWin64Helper::IsInitialized() { WY_FORWARD(IsInitialized()); }
BOOL CWyWin64Helper::IsWin64System() { WY_FORWARD(IsWin64System()); }

BOOL CWyWin64Helper::IsWoW64Process() {
    CWyWin64HelperImp* imp = Imp();
    if (imp) return imp->IsWoW64Process();
    LogWithLevel(4, L"Basic/CommonDllInclude/WyWin64Helper", 441,
                 L"WyWin64Helper::CWyWin64Helper::IsWoW64Process", L"m_pWyWin64Helper is Null");
    return 0;
}

BOOL CWyWin64Helper::DisableFsRedirection(PVOID* oldValue) {
    WY_FORWARD(DisableFsRedirection(oldValue));
}
BOOL CWyWin64Helper::RevertFsRedirection(PVOID oldValue) {
    WY_FORWARD(RevertFsRedirection(oldValue));
}
DWORD CWyWin64Helper::GetNativeSystemFolder(wchar_t* buffer, DWORD chars) {
    WY_FORWARD(GetNativeSystemFolder(buffer, chars));
}
DWORD CWyWin64Helper::GetNativeProgramFilesFolder(wchar_t* buffer, DWORD chars) {
    WY_FORWARD(GetNativeProgramFilesFolder(buffer, chars));
}
DWORD CWyWin64Helper::GetNativeViewFlag() { WY_FORWARD(GetNativeViewFlag()); }
BOOL CWyWin64Helper::IsPathRedirected(const wchar_t* path) { WY_FORWARD(IsPathRedirected(path)); }
DWORD CWyWin64Helper::GetProcessorArchitecture() { WY_FORWARD(GetProcessorArchitecture()); }
BOOL CWyWin64Helper::Uninitialize() { WY_FORWARD(Uninitialize()); }
LONG CWyWin64Helper::Reg64CreateKey(HKEY parent, const wchar_t* subKey, DWORD options,
                                  REGSAM access, LPSECURITY_ATTRIBUTES sa, HKEY* out,
                                  DWORD* disposition) {
    WY_FORWARD(Reg64CreateKey(parent, subKey, options, access, sa, out, disposition));
}
LONG CWyWin64Helper::Reg64CloseKey(HKEY key) { WY_FORWARD(Reg64CloseKey(key)); }
LONG CWyWin64Helper::Reg64DeleteKey(HKEY parent, const wchar_t* subKey) {
    WY_FORWARD(Reg64DeleteKey(parent, subKey));
}
LONG CWyWin64Helper::Reg64DeleteValue(HKEY parent, const wchar_t* subKey, const wchar_t* name) {
    WY_FORWARD(Reg64DeleteValue(parent, subKey, name));
}
LONG CWyWin64Helper::Reg64EnumValue(HKEY parent, const wchar_t* subKey, DWORD index,
                                  wchar_t* name, DWORD* nameChars, DWORD* type, BYTE* data,
                                  DWORD* bytes, DWORD* valueCount) {
    WY_FORWARD(Reg64EnumValue(parent, subKey, index, name, nameChars, type, data, bytes,
                            valueCount));
}
BOOL CWyWin64Helper::Reg64IsKeyExist(HKEY parent, const wchar_t* subKey) {
    WY_FORWARD(Reg64IsKeyExist(parent, subKey));
}
LONG CWyWin64Helper::Reg64OpenKey(HKEY parent, const wchar_t* subKey, DWORD options,
                                REGSAM access, HKEY* out) {
    WY_FORWARD(Reg64OpenKey(parent, subKey, options, access, out));
}
LONG CWyWin64Helper::Reg64SetString(HKEY key, const wchar_t* name, const wchar_t* text) {
    WY_FORWARD(Reg64SetString(key, name, text));
}
BOOL CWyWin64Helper::CheckKey(HKEY root, const wchar_t* subKey) {
    WY_FORWARD(CheckKey(root, subKey));
}

#undef WY_FORWARD

}  // namespace WyWin64Helper

namespace {

const size_t kMaxRootNameChars = 260;

}  // namespace

BOOL QueryWin64KeyState(const wchar_t* keyPath, BOOL* state) {
    if (!keyPath || !state) return FALSE;
    return NoThrow(FALSE, [&]() -> BOOL {
        const wchar_t* slash = wcschr(keyPath, L'\\');
        if (!slash || static_cast<size_t>(slash - keyPath) > kMaxRootNameChars) return FALSE;
        const std::wstring rootName(keyPath, slash);
        auto getRoot = WyCommonLib::WyRegSmartGetRootKeyFn();
        HKEY root = nullptr;
        if (!getRoot || !getRoot(rootName.c_str(), &root) || !root || root == HKEY_CLASSES_ROOT)
            return FALSE;
        // Made only for a question that can be asked: it loads and sets up the library's object.
        WyWin64Helper::CWyWin64Helper helper;
        *state = helper.CheckKey(root, slash + 1);
        return TRUE;
    });
}
