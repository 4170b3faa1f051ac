// ImportedRules.h: what an importer makes of a community cleaner file: the items of our rules
// document (for CRulesDocumentWriter) and, entry by entry, what was carried over and what was
// left out and why (for CImportReport).
#pragma once

#include <string>
#include <utility>
#include <vector>

// One <atom>, <detect> or <exclude> element of an item, attributes in the order written.
struct ImportedElement {
    std::string tag;
    std::vector<std::pair<std::string, std::wstring>> attributes;

    ImportedElement& Set(const char* name, const std::wstring& value) {
        attributes.emplace_back(name, value);
        return *this;
    }
};

struct ImportedItem {
    std::wstring name;        // unique in the document
    std::wstring title;
    std::wstring tips;        // the entry's warning, else its description
    std::wstring group;       // the group's node name: the entry's section or category
    std::wstring groupTitle;
    bool recommend = true;
    std::wstring process;     // image names of the programs that hold its traces, "|" between
    std::vector<ImportedElement> detects, excludes, atoms;
};

// A key or action of an entry that was not carried over, and why.
struct ImportNote {
    std::wstring key;  // "FileKey3=%WinDir%|*.*", "action delete search=deep"
    std::wstring why;
};

enum class ImportOutcome { kWhole, kPart, kNone };

struct ImportedEntry {
    std::wstring entry;             // the entry's name in its own file
    std::wstring item;              // the item made of it; empty for kNone
    ImportOutcome outcome = ImportOutcome::kWhole;
    std::wstring why;               // kNone: why nothing of it was carried over
    std::vector<ImportNote> notes;  // what was left out
};

struct ImportResult {
    std::vector<ImportedItem> items;
    std::vector<ImportedEntry> entries;  // one per entry of the source, in its order
};
