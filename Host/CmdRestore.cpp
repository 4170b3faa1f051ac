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
#include "HostJson.h"
#include "TraceFormat.h"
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

std::wstring NameText(const std::wstring& name) { return name.empty() ? L"(default)" : name; }

struct Outcome {
    DWORD result;
    DWORD error;
};

void WriteJson(const std::wstring& backup, const std::vector<WyRegBackupEntry>& entries,
               const std::vector<Outcome>& outcomes, bool restored) {
    WyHostJson::Value json;
    json["backup"] = backup;
    json["restored"] = restored;
    json["values"] = WyHostJson::Value::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        WyHostJson::Value one;
        one["regpath"] = entries[i].strPath;
        one["regvalue"] = entries[i].strName;
        one["type"] = TypeText(entries[i].dwType);
        one["view"] = ViewText(entries[i].dwView);
        if (i < outcomes.size()) {
            one["result"] = ResultText(outcomes[i].result);
            one["error"] = outcomes[i].error;
        }
        json["values"].push_back(std::move(one));
    }
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

// How many of the entries have no value of their name now: what a restore writes back.
size_t AbsentCount(const CCommonLibrary& library, const std::vector<WyRegBackupEntry>& entries) {
    auto exists = library.Get<decltype(WyIsValueExist)>("WyIsValueExist");
    size_t absent = 0;
    for (const WyRegBackupEntry& entry : entries) {
        BOOL view64 = (entry.dwView & KEY_WOW64_64KEY) ? TRUE : FALSE;
        if (!exists || !exists(entry.strPath.c_str(), entry.strName.c_str(), &view64)) ++absent;
    }
    return absent;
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
        out.Line(L"The last registry clean removed " + WyTraceFormat::Plural(entries.size(), L"value", L"values") +
                 L" (backup " + backup + L"):");
        for (const WyRegBackupEntry& entry : entries)
            out.Line(L"  " + entry.strPath + L" : " + NameText(entry.strName) + L"  (" +
                     TypeText(entry.dwType) + L", " + ViewText(entry.dwView) + L" view)");
    }
    const size_t absent = AbsentCount(library, entries);
    std::wstring question = L"Write back the " + WyTraceFormat::Plural(absent, L"registry value", L"registry values") +
                            L" absent now";
    if (absent < entries.size())
        question += L" (" + WyTraceFormat::Plural(entries.size() - absent, L"other exists", L"others exist") +
                    L" again and stays as it is)";
    question += L"?";
    // With every value there again nothing is asked: each is said to stay as it is.
    if (entries.empty() || (absent && !args.m_bYes && !WyHostAsk::AskYes(question))) {
        CHostOutput::Err().Line(entries.empty() ? L"nothing to restore" : L"nothing restored");
        if (args.m_bJson) WriteJson(backup, entries, {}, false);
        return kExitOk;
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
