// RulesDocumentWriter.h: CRulesDocumentWriter, imported items written as one rules document of
// ours (UTF-8): a group per section or category, in the order they first appear, each item
// with its title, tips, icon, <detect>, <exclude> and <atom> elements. Texts are escaped as XML
// wants them; characters XML cannot hold are left out.
#pragma once

#include <string>
#include <vector>

#include "ImportedRules.h"

class CRulesDocumentWriter {
public:
    // The document's text; note goes into a comment at its top (where it came from).
    static std::string Write(const std::vector<ImportedItem>& items, const std::wstring& note);
};
