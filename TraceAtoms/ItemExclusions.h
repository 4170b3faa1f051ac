// ItemExclusions.h: CItemExclusions, the <exclude> elements of an item: files, folders or
// registry keys (each with an optional name pattern) that none of the item's atoms may offer,
// whatever its own rule takes in:
//   <exclude type="file" path="FOLDER" pattern="NAMES"/>   files of FOLDER itself (without a
//                                                          pattern: path names the one file)
//   <exclude type="folder" path="FOLDER" pattern="NAMES"/> files in FOLDER and below it
//   <exclude type="reg" path="KEY" pattern="NAMES"/>       values of KEY and its sub-keys
// Paths take the path macros and are expanded once per scan.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TraceAtoms/NamePatterns.h"
#include "WyTraceClear.h"

namespace tinyxml2 {
class XMLElement;
}

class CItemExclusions {
public:
    // Adds one <exclude>; FALSE when it is malformed (no path, an unknown type, a pattern with
    // no name in it): the item then offers nothing, since what it must leave is not known.
    BOOL Add(const tinyxml2::XMLElement* element);
    bool IsEmpty() const { return m_vecRule.empty() && !m_bBroken; }
    // Expands every path for a scan. When one cannot be expanded, or one was malformed, every
    // trace counts as excluded until the next Prepare that succeeds.
    void Prepare();

    // TRUE when the file (its full path) must not be offered.
    bool ExcludesFile(const std::wstring& path) const;
    // TRUE when the registry value (its key path and name) must not be offered.
    bool ExcludesValue(const std::wstring& keyPath, const std::wstring& valueName) const;
    // A trace by its key and value when it has them, else by its file.
    bool ExcludesTrace(const CTraceData& trace) const;

private:
    enum class Kind { kFile, kFolder, kRegistry };
    struct Rule {
        Kind kind;
        std::wstring path;      // as written
        CNamePatterns names;    // empty: every name
        std::wstring expanded;  // this scan's; a registry path with its root's full name
    };
    static bool Covers(const Rule& rule, const std::wstring& folder, const std::wstring& name);

    std::vector<Rule> m_vecRule;
    bool m_bBroken = false;   // an <exclude> was malformed
    bool m_bReady = true;     // the last Prepare expanded every path
};
