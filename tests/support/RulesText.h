// RulesText.h: small rules documents built as text, and the attributes of an atom's element.
#pragma once

#include <string>

namespace WyTest {

// A rules document around the given nodes. Its filters element declares one filter, as a
// document must; no atom names it unless a test's atom does.
std::string Rules(const std::string& nodes);
// An item node: atoms inside it, "recommend" as given, the title (the name when empty) and
// extra elements (e.g. "<tips>...</tips>") after it.
std::string Item(const std::string& name, const std::string& atoms = "", bool recommend = false,
                 const std::string& title = "", const std::string& extra = "");
// A group node with the given children; the title is the name when empty.
std::string Group(const std::string& name, const std::string& children,
                  const std::string& title = "");
// A file atom over every file under a folder.
std::string FileAtom(const std::wstring& folder);
// name="value" with the value in UTF-8, and a space after it.
std::string Attr(const char* name, const std::wstring& value);

}  // namespace WyTest
