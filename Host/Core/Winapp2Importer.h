// Winapp2Importer.h: CWinapp2Importer, entries of the winapp2.ini format turned into items of
// our rules: every [Entry *] section one item named after it, grouped by its Section= or
// LangSecRef=; FileKeyN (path|patterns|RECURSE|REMOVESELF) file atoms, RegKeyN (key|value)
// registry atoms, ExcludeKeyN (FILE|, PATH|, REG|) exclusions, Detect/DetectFile detection;
// Warning= and Default=False make an item not recommended, the warning its tip. What cannot be
// carried over safely is left out and named.
#pragma once

#include <string>

#include "ImportedRules.h"

class CWinapp2Importer {
public:
    // text: the whole file, decoded. Adds the file's items and entries to *out.
    static void Import(const std::wstring& text, ImportResult* out);
};
