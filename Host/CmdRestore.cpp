// CmdRestore.cpp: "wytrace restore": lists the registry values the last clean removed, asks,
// and writes back each one that is absent now, in the view it came from. A value written again
// since the clean is left as it is, and said so.
#include <windows.h>

#include <string>
#include <vector>

#include "CommonLibrary.h"
#include "HostArgs.h"
#include "HostAsk.h"
#include "HostCommand.h"
#include "HostOutput.h"
#include "HostPaths.h"
#include "JsonWriter.h"
#include "RegistryValue.h"
#include "WyCommonApi.h"

namespace {

struct TypeName {
    DWORD type;
    const wchar_t* name;
};
const TypeName kTypeNames[] = {
    {REG_NONE, L"REG_NONE"},         {REG_SZ, L"REG_SZ"},
    {REG_EXPAND_SZ, L"REG_EXPAND_SZ"}, {REG_BINARY, L"REG_BINARY"},
    {REG_DWORD, L"REG_DWORD"},       {REG_DWORD_BIG_ENDIAN, L"REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, L"REG_LINK"},         {REG_MULTI_SZ, L"REG_MULTI_SZ"},
    {REG_QWORD, L"REG_QWORD"},
};

std::wstring TypeText(DWORD type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) return entry.name;
    return L"type " + std::to_wstring(type);
}

const wchar_t* ViewText(DWORD view) { return (view & KEY_WOW64_64KEY) ? L"64-bit" : L"default"; }
const wchar_t* ResultText(DWORD result) {
    switch (result) {
        case kWyRegRestored: return L"restored";
        case kWyRegPresentNow: return L"left: written again since the clean";
        default: return L"failed";
    }
}

// Control characters escaped: a name holding a NUL is shown whole, never as another's.
std::wstring NameText(const std::wstring& name) {
    return name.empty() ? L"(default)" : WyRegistryValue::VisibleName(name);
}

struct Outcome {
    DWORD result;
    DWORD error;
};

void WriteJson(const std::wstring& backup, const std::vector<WyRegBackupEntry>& entries,
               const std::vector<Outcome>& outcomes, bool restored) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(L"backup").String(backup);
    json.Key(L"restored").Bool(restored);
    json.Key(L"values").BeginArray();
    for (size_t i = 0; i < entries.size(); ++i) {
        json.BeginObject();
        json.Key(L"regpath").String(entries[i].strPath);
        json.Key(L"regvalue").String(entries[i].strName);
        json.Key(L"type").String(TypeText(entries[i].dwType));
        json.Key(L"view").String(ViewText(entries[i].dwView));
        if (i < outcomes.size()) {
            json.Key(L"result").String(ResultText(outcomes[i].result));
            json.Key(L"error").Number(outcomes[i].error);
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    CHostOutput::Out().Line(FromUtf8(json.Text()));
}

}  // namespace

int RunRestore(const CHostArgs& args) {
    CCommonLibrary library;
    auto list = library.Get<decltype(WyRegBackupList)>("WyRegBackupList");
    auto restore = library.Get<decltype(WyRegBackupRestore)>("WyRegBackupRestore");
    auto where = library.Get<decltype(WyRegBackupPath)>("WyRegBackupPath");
    std::wstring backup;
    std::vector<WyRegBackupEntry> entries;
    if (!list || !restore || !where || !where(&backup)) {
        CHostOutput::Err().Line(L"wytrace: WyCommon.dll with the registry backup was not found");
        return kExitFailed;
    }
    if (!list(&entries)) {
        CHostOutput::Err().Line(L"wytrace: the backup " + backup + L" cannot be read");
        return kExitFailed;
    }
    CHostOutput& out = CHostOutput::Out();
    if (!args.m_bJson) {
        out.Line(L"The last registry clean removed " + std::to_wstring(entries.size()) +
                 L" values (backup " + backup + L"):");
        for (const WyRegBackupEntry& entry : entries)
            out.Line(L"  " + entry.strPath + L" : " + NameText(entry.strName) + L"  (" +
                     TypeText(entry.dwType) + L", " + ViewText(entry.dwView) + L" view)");
    }
    const std::wstring question =
        L"Write back the " + std::to_wstring(entries.size()) + L" values absent now?";
    if (entries.empty() || (!args.m_bYes && !WyHostAsk::AskYes(question))) {
        CHostOutput::Err().Line(entries.empty() ? L"nothing to restore" : L"nothing restored");
        if (args.m_bJson) WriteJson(backup, entries, {}, false);
        return entries.empty() ? kExitOk : kExitFailed;
    }
    std::vector<Outcome> outcomes;
    bool failed = false;
    for (const WyRegBackupEntry& entry : entries) {
        Outcome outcome = {kWyRegRestoreFailed, 0};
        outcome.result = restore(&entry, &outcome.error);
        failed = failed || outcome.result == kWyRegRestoreFailed;
        outcomes.push_back(outcome);
        if (!args.m_bJson) {
            std::wstring line = L"  " + entry.strPath + L" : " + NameText(entry.strName) + L": " +
                                ResultText(outcome.result);
            if (outcome.result == kWyRegRestoreFailed)
                line += L" (error " + std::to_wstring(outcome.error) + L")";
            out.Line(line);
        }
    }
    if (args.m_bJson) WriteJson(backup, entries, outcomes, true);
    return failed ? kExitFailed : kExitOk;
}
