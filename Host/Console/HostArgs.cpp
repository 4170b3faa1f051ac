// HostArgs.cpp: CHostArgs.
#include "HostArgs.h"

#include "OlderThan.h"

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
    {L"--no-wait", kOptNoWait, false}, {L"--older-than", kOptOlderThan, true},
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
            // "--opt=value" is "--opt value".
            const size_t equals = arg.compare(0, 2, L"--") == 0 ? arg.find(L'=') : std::wstring::npos;
            const std::wstring option = arg.substr(0, equals);
            const OptionRule* rule = nullptr;
            for (const OptionRule& candidate : kOptions)
                if (option == candidate.name) rule = &candidate;
            if (!rule || !(allowed & rule->bit)) {
                *error = L"unknown option " + option;
                return false;
            }
            if (!rule->takesValue && equals != std::wstring::npos) {
                *error = option + L" takes no value";
                return false;
            }
            std::wstring value;
            if (rule->takesValue) {
                if (equals != std::wstring::npos) {
                    value = arg.substr(equals + 1);
                } else if (i + 1 >= argc) {
                    *error = option + L" needs a value";
                    return false;
                } else {
                    value = argv[++i];
                }
            }
            if (option == L"--rules") m_strRules = value;
            else if (option == L"--json") m_bJson = true;
            else if (option == L"--yes") m_bYes = true;
            else if (option == L"--save") m_strSave = value;
            else if (option == L"--plan") m_strPlan = value;
            else if (option == L"--all") m_bAll = true;
            else if (option == L"--details") m_bDetails = true;
            else if (option == L"--quiet") m_bQuiet = true;
            else if (option == L"--clear") m_bClear = true;
            else if (option == L"--limit") m_strLimit = value;
            else if (option == L"--show-reports") m_bShowReports = true;
            else if (option == L"--no-wait") m_bNoWait = true;
            else if (option == L"--older-than") {
                if (!WyOlderThan::Parse(value, &m_llOlderThanSeconds)) {
                    *error = L"--older-than wants days or hours, such as 7d or 12h, not " + value;
                    return false;
                }
                m_strOlderThan = value;
            }
            else if (option == L"--out") m_strOut = value;
            else if (option == L"--keep") {
                CKeepPattern keep;
                std::wstring why;
                if (!CKeepPattern::Parse(value, true, &keep, &why)) {
                    *error = L"--keep wants ITEM:INDEX or ITEM:GLOB (" + why + L")";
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
