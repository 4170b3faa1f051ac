// RulesChecker.h: checks a rules document the way the engine reads it, before the engine sees
// it, and names each problem with its line. Errors are what makes the engine refuse the whole
// document; warnings are what it accepts but leaves out or what can find nothing.
#pragma once

#include <string>
#include <vector>

namespace WyRulesChecker {

struct Problem {
    int line;          // 1-based; 0 when the problem is the file itself
    bool error;
    std::wstring text;
};

std::vector<Problem> CheckFile(const std::wstring& path);
bool HasErrors(const std::vector<Problem>& problems);
// The problem as a report says it: "FILE:LINE: error: TEXT" (or "warning").
std::wstring ReportLine(const std::wstring& path, const Problem& problem);

}  // namespace WyRulesChecker
