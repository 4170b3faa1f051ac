// CleanerMlImporter.h: CCleanerMlImporter, CleanerML cleaners turned into items of our rules:
// each <option> of a <cleaner> for Windows one item named "cleaner.option", grouped by its
// cleaner. "delete" actions (search file, glob, walk.files, walk.all, walk.top; regex and
// nregex of simple forms) become file atoms, "winreg" actions registry atoms; the folders and
// keys they act on become the item's detection, so that a cleaner of a program that is not
// there is not offered. An option's <warning> makes it not recommended, the warning its tip.
// Actions for other systems are passed over; what cannot be carried over safely is left out
// and named.
#pragma once

#include <string>

#include "ImportedRules.h"

class CCleanerMlImporter {
public:
    // One cleaner document (UTF-8 XML); source names it in the report when it is no cleaner.
    static void Import(const std::string& xml, const std::wstring& source, ImportResult* out);
};
