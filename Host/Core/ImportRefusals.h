// ImportRefusals.h: CImportRefusals, what an importer never carries over, judged on a path in
// our words (after CPathWords): a file key whose folder would be a drive root, the Users folder
// or a user's whole profile (or whose wildcards would walk one of them), whose folder is one
// the engine never cleans itself (the Windows folder, a program folder, ProgramData, a
// profile's Documents ...), or whose pattern would take everything in a system folder; a path
// that climbs with ".."; a registry key that is a root, a root's top key or another key that
// holds the system's settings as a whole.
#pragma once

#include <string>

class CImportRefusals {
public:
    // Why a file rule over folder (our words) taking the names of patterns (a ";" list) must be
    // left out; empty when it may be carried over.
    static std::wstring FileRule(const std::wstring& folder, const std::wstring& patterns);
    // The same for a place that is only looked at (detection) or kept (exclusion): only a
    // path that climbs with "..".
    static std::wstring LookedAtPath(const std::wstring& path);
    // Why a registry rule over key (root in its full name) must be left out; value: the one
    // value it removes, empty for every value of the key tree.
    static std::wstring RegistryRule(const std::wstring& key, const std::wstring& value);
    // "<?(folder)LocalAppData>\x" as the formats write it, "%LocalAppData%\x", for messages.
    static std::wstring Shown(const std::wstring& path);
};
