// CmdInfo.cpp: "wytrace info": whether the engine loads and answers, where the run-time
// libraries it uses were (or would be) found, and the install folder the product recorded.
#include <windows.h>

#include <cwchar>
#include <string>

#include "EngineHandle.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "HostJson.h"

namespace {

std::wstring LoadedModulePath(const wchar_t* name) {
    HMODULE module = ::GetModuleHandleW(name);
    if (!module) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring EngineLine(const CEngineHandle& engine) {
    if (engine.IsLoaded()) return engine.Path() + L" (loaded)";
    wchar_t code[32];
    swprintf(code, 32, L"%lu", engine.LoadError());
    return engine.Path() + L" (not loaded, error " + code + L")";
}

std::wstring InterfaceLine(const CEngineHandle& engine) {
    if (engine.Mgr()) return L"obtained";
    if (!engine.IsLoaded()) return L"not obtained (engine not loaded)";
    wchar_t code[64];
    swprintf(code, 64, L"not obtained (NvGetModule: 0x%08lX)",
             static_cast<unsigned long>(engine.GetModuleResult()));
    return code;
}

std::wstring LogLibraryLine() {
    std::wstring loaded = LoadedModulePath(L"WyLogEx.dll");
    if (!loaded.empty()) return loaded + L" (loaded)";
    WyHostPaths::LogLibraryPlace place = WyHostPaths::FindLogLibrary();
    if (place.path.empty())
        return L"not found (the engine looks in the host folder, then the install folder)";
    return place.path + L" (" + place.where +
           L"; the engine loads it on its first log line)";
}

}  // namespace

int RunInfo(const CHostArgs& args) {
    CEngineHandle engine;
    engine.Open();
    // WyCommon.dll is loaded by the manager's constructor, so look only after NvGetModule.
    std::wstring common = LoadedModulePath(L"WyCommon.dll");
    const std::wstring installDir = WyHostPaths::InstallDir();

    CHostOutput& out = CHostOutput::Out();
    if (args.m_bJson) {
        WyHostJson::Value json;
        json["engine"] = engine.Path();
        json["loaded"] = engine.IsLoaded();
        json["interface"] = engine.Mgr() != nullptr;
        json["wycommon"] = common;
        json["wylogex"] = LogLibraryLine();
        json["installdir"] = installDir;
        out.Line(FromUtf8(WyHostJson::Dump(json)));
        return engine.Mgr() ? kExitOk : kExitFailed;
    }
    out.Line(L"engine:       " + EngineLine(engine));
    out.Line(L"interface:    " + InterfaceLine(engine));
    out.Line(L"WyCommon.dll: " + (common.empty() ? std::wstring(L"not found") : common));
    out.Line(L"WyLogEx.dll:  " + LogLibraryLine());
    out.Line(L"install:      " + (installDir.empty() ? std::wstring(L"not recorded") : installDir));
    return engine.Mgr() ? kExitOk : kExitFailed;
}
