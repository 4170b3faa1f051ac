// CmdRestore.cpp: "wytrace restore": lists the registry values the last clean removed, asks,
// and writes back each one that is absent now, in the view it came from. A value written again
// since the clean is left as it is, and said so.
#include <windows.h>

#include <string>
#include <vector>

#include "HostArgs.h"
#include "HostAsk.h"
#include "HostCommand.h"
#include "HostJson.h"
#include "HostOutput.h"
#include "RegistryBackup.h"
#include "TraceFormat.h"
#include "WyCommonApi.h"

namespace {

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
        one["type"] = CRegistryBackup::TypeText(entries[i].dwType);
        one["view"] = CRegistryBackup::ViewText(entries[i].dwView);
        if (i < outcomes.size()) {
            one["result"] = CRegistryBackup::ResultText(outcomes[i].result);
            one["error"] = outcomes[i].error;
        }
        json["values"].push_back(std::move(one));
    }
    CHostOutput::Out().Line(FromUtf8(WyHostJson::Dump(json)));
}

}  // namespace

int RunRestore(const CHostArgs& args) {
    const CRegistryBackup library;
    std::wstring backup;
    std::vector<WyRegBackupEntry> entries;
    if (!library.Available() || !library.Path(&backup)) {
        CHostOutput::Err().Line(L"wytrace: WyCommon.dll with the registry backup was not found");
        return kExitFailed;
    }
    if (!library.List(&entries)) {
        CHostOutput::Err().Line(L"wytrace: the backup " + backup + L" cannot be read");
        return kExitFailed;
    }
    CHostOutput& out = CHostOutput::Out();
    if (!args.m_bJson) {
        out.Line(L"The last registry clean removed " + WyTraceFormat::Plural(entries.size(), L"value", L"values") +
                 L" (backup " + backup + L"):");
        for (const WyRegBackupEntry& entry : entries)
            out.Line(L"  " + CRegistryBackup::ValueText(entry) +
                     L"  (" + CRegistryBackup::TypeText(entry.dwType) + L", " +
                     CRegistryBackup::ViewText(entry.dwView) + L" view)");
    }
    const size_t absent = library.AbsentCount(entries);
    const std::wstring question = CRegistryBackup::Question(absent, entries.size());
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
        outcome.result = library.Restore(entry, &outcome.error);
        failed = failed || outcome.result == kWyRegRestoreFailed;
        outcomes.push_back(outcome);
        if (!args.m_bJson)
            out.Line(CRegistryBackup::OutcomeLine(entry, outcome.result, outcome.error));
    }
    if (args.m_bJson) WriteJson(backup, entries, outcomes, true);
    return failed ? kExitFailed : kExitOk;
}
