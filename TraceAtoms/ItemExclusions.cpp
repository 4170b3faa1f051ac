// ItemExclusions.cpp: CItemExclusions.
#include "TraceAtoms/ItemExclusions.h"

#include <tinyxml2.h>

#include <cstring>

#include "FinalPath.h"
#include "RegistryRoots.h"
#include "TraceAtoms/TracePathMacro.h"
#include "TraceAtoms/TraceText.h"
#include "WyTraceVocabulary.h"

namespace {

// What a path is split into: the folder (or key) and the name after its last "\".
void SplitLast(const std::wstring& path, std::wstring* folder, std::wstring* name) {
    const size_t slash = path.find_last_of(L'\\');
    *folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    *name = slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool IsInOrBelow(const std::wstring& path, const std::wstring& folder) {
    if (path.size() < folder.size() || !WyFinalPath::IsSame(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == L'\\';
}

std::wstring WithoutTrailingSlash(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

BOOL CItemExclusions::Add(const tinyxml2::XMLElement* element) {
    Rule rule;
    const char* type = element->Attribute("type");
    const char* path = element->Attribute("path");
    const char* pattern = element->Attribute("pattern");
    bool ok = type && path && *path && Utf8ToWide(path, &rule.path);
    if (ok && strcmp(type, "file") == 0) rule.kind = Kind::kFile;
    else if (ok && strcmp(type, "folder") == 0) rule.kind = Kind::kFolder;
    else if (ok && strcmp(type, "reg") == 0) rule.kind = Kind::kRegistry;
    else ok = false;
    if (ok && pattern) {
        std::wstring names;
        ok = Utf8ToWide(pattern, &names) && rule.names.Parse(names);
    }
    if (!ok) {
        m_bBroken = true;
        return FALSE;
    }
    m_vecRule.push_back(rule);
    return TRUE;
}

void CItemExclusions::Prepare() {
    bool ready = !m_bBroken;
    for (Rule& rule : m_vecRule) {
        BOOL keyFlag = TRUE;
        const TracePathKind kind = rule.kind == Kind::kRegistry ? TracePathKind::kRegistryKey
                                                                : TracePathKind::kFile;
        rule.expanded.clear();
        if (!ExpandTracePath(rule.expanded, FALSE, rule.path, keyFlag, kind)) {
            ready = false;
            continue;
        }
        rule.expanded = WithoutTrailingSlash(rule.expanded);
        if (rule.kind == Kind::kRegistry) rule.expanded = WyRegistryRoots::Canonical(rule.expanded);
    }
    m_bReady = ready;
}

bool CItemExclusions::Covers(const Rule& rule, const std::wstring& folder,
                             const std::wstring& name) {
    switch (rule.kind) {
    case Kind::kFile:
        if (rule.names.IsEmpty()) {
            std::wstring ruleFolder, ruleName;
            SplitLast(rule.expanded, &ruleFolder, &ruleName);
            return WyFinalPath::IsSame(folder, ruleFolder) && WyFinalPath::IsSame(name, ruleName);
        }
        return WyFinalPath::IsSame(folder, rule.expanded) && rule.names.Matches(name);
    case Kind::kFolder:
    case Kind::kRegistry:
        return IsInOrBelow(folder, rule.expanded) && rule.names.Matches(name);
    }
    return false;
}

bool CItemExclusions::ExcludesFile(const std::wstring& path) const {
    if (m_vecRule.empty() && !m_bBroken) return false;
    if (!m_bReady) return true;
    std::wstring folder, name;
    SplitLast(WyFinalPath::PlainForm(path), &folder, &name);
    for (const Rule& rule : m_vecRule)
        if (rule.kind != Kind::kRegistry && Covers(rule, folder, name)) return true;
    return false;
}

bool CItemExclusions::ExcludesValue(const std::wstring& keyPath,
                                    const std::wstring& valueName) const {
    if (m_vecRule.empty() && !m_bBroken) return false;
    if (!m_bReady) return true;
    const std::wstring key = WyRegistryRoots::Canonical(keyPath);
    for (const Rule& rule : m_vecRule)
        if (rule.kind == Kind::kRegistry && Covers(rule, key, valueName)) return true;
    return false;
}

bool CItemExclusions::ExcludesTrace(const CTraceData& trace) const {
    const auto& fields = trace.m_mapString;
    auto key = fields.find(TraceField::kRegPath);
    if (key != fields.end()) {
        auto value = fields.find(TraceField::kRegValue);
        return ExcludesValue(key->second, value == fields.end() ? std::wstring() : value->second);
    }
    auto file = fields.find(TraceField::kFilePath);
    return file != fields.end() && ExcludesFile(file->second);
}
