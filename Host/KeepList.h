// KeepList.h: the user's persistent keep list, one ITEM:GLOB rule a line in
// %APPDATA%\Halvorn\Sweepkit\wytrace-keep.txt. Every clean leaves what it names in place. The
// file is read as Notepad may have saved it: UTF-8 with or without a byte-order mark, UTF-16
// little- or big-endian with one, or else the system's code page; blanks around a line are
// trimmed. A line starting with "#" is a comment; a line that is no rule, or names no item of
// the rules, is said as a warning and keeps nothing. The list is written as UTF-8, every line
// it held kept as it was.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "KeepPattern.h"

namespace WyKeepList {

struct Line {
    int number = 0;          // 1-based
    std::wstring text;       // trimmed
    bool isRule = false;
    CKeepPattern rule;       // when isRule
    std::wstring why;        // a non-blank, non-comment line that is no rule: why not
};

std::wstring Path();
// The lines of the list. A missing file is an empty list. false with *error when the file is
// there but cannot be read: a clean must not go on as if the user had kept nothing.
bool Read(std::vector<Line>* lines, std::wstring* error);
// The rules of the list, in order.
bool Load(std::vector<CKeepPattern>* rules, std::wstring* error);
std::vector<CKeepPattern> Rules(const std::vector<Line>& lines);
// The warnings of the list: lines that are no rules, and, with items, rules whose ITEM names
// none of them ("keep list line 3: ...").
std::vector<std::wstring> Warnings(const std::vector<Line>& lines,
                                   const std::set<std::wstring>* items);
// Rewrites the file with the texts; false with *error when it cannot be written.
bool Write(const std::vector<std::wstring>& texts, std::wstring* error);
// Rewrites the file with the rules' texts.
bool Save(const std::vector<CKeepPattern>& rules, std::wstring* error);
// Text of a keep list's bytes: by its byte-order mark, else UTF-8, else the system's code page.
std::wstring Decode(const std::string& bytes);

}  // namespace WyKeepList
