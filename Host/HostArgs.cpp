// HostArgs.cpp: CHostArgs.
#include "HostArgs.h"

namespace {

struct OptionRule {
    const wchar_t* name;
    HostOption bit;
    bool takesValue;
};

const OptionRule kOptions[] = {
    {L"--rules", kOptRules, true},   {L"--json", kOptJson, false},
    {L"--yes", kOptYes, false},      {L"--keep", kOptKeep, true},
    {L"--save", kOptSave, true},     {L"--plan", kOptPlan, true},
    {L"--all", kOptAll, false},      {L"--details", kOptDetails, false},
    {L"--quiet", kOptDetails, false}, {L"--clear", kOptClear, false},
    {L"--limit", kOptLimit, true},   {L"--show-reports", kOptShowReports, false},
    {L"--out", kOptOut, true},
};

}  // namespace

bool CHostArgs::Parse(int argc, wchar_t** argv, int first, unsigned allowed,
                      std::wstring* error) {
    for (int i = first; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--help" || arg == L"-h") {
            m_bHelp = true;
            continue;
        }
        if (arg.size() > 1 && arg[0] == L'-') {
            const OptionRule* rule = nullptr;
            for (const OptionRule& candidate : kOptions)
                if (arg == candidate.name) rule = &candidate;
            if (!rule || !(allowed & rule->bit)) {
                *error = L"unknown option " + arg;
                return false;
            }
            std::wstring value;
            if (rule->takesValue) {
                if (i + 1 >= argc) {
                    *error = arg + L" needs a value";
                    return false;
                }
                value = argv[++i];
            }
            if (arg == L"--rules") m_strRules = value;
            else if (arg == L"--json") m_bJson = true;
            else if (arg == L"--yes") m_bYes = true;
            else if (arg == L"--save") m_strSave = value;
            else if (arg == L"--plan") m_strPlan = value;
            else if (arg == L"--all") m_bAll = true;
            else if (arg == L"--details") m_bDetails = true;
            else if (arg == L"--quiet") m_bQuiet = true;
            else if (arg == L"--clear") m_bClear = true;
            else if (arg == L"--limit") m_strLimit = value;
            else if (arg == L"--show-reports") m_bShowReports = true;
            else if (arg == L"--out") m_strOut = value;
            else if (arg == L"--keep") {
                CKeepPattern keep;
                std::wstring why;
                if (!CKeepPattern::Parse(value, true, &keep, &why)) {
                    *error = L"--keep wants ITEM:INDEX or ITEM:GLOB, not " + value;
                    return false;
                }
                m_vecKeep.push_back(keep);
            }
            continue;
        }
        if (!(allowed & kOptItems)) {
            *error = L"unexpected argument " + arg;
            return false;
        }
        m_vecItems.push_back(arg);
    }
    if (m_bDetails && m_bQuiet) {
        *error = L"--details and --quiet do not go together";
        return false;
    }
    return true;
}
