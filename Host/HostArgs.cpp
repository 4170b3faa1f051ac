// HostArgs.cpp: CHostArgs.
#include "HostArgs.h"

#include <cwchar>

namespace {

struct OptionRule {
    const wchar_t* name;
    HostOption bit;
    bool takesValue;
};

const OptionRule kOptions[] = {
    {L"--rules", kOptRules, true},
    {L"--json", kOptJson, false},
    {L"--yes", kOptYes, false},
    {L"--keep", kOptKeep, true},
    {L"--limit", kOptLimit, true},
};

// "ITEM:INDEX" with a non-negative decimal index after the last colon.
bool ParseKeep(const std::wstring& text, std::pair<std::wstring, int>* out) {
    size_t colon = text.find_last_of(L':');
    if (colon == std::wstring::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::wstring digits = text.substr(colon + 1);
    if (digits.size() > 9 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    *out = {text.substr(0, colon), static_cast<int>(wcstol(digits.c_str(), nullptr, 10))};
    return true;
}

}  // namespace

bool CHostArgs::Parse(int argc, wchar_t** argv, int first, unsigned allowed,
                      std::wstring* error) {
    for (int i = first; i < argc; ++i) {
        const std::wstring arg = argv[i];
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
            switch (rule->bit) {
            case kOptRules: m_strRules = value; break;
            case kOptJson: m_bJson = true; break;
            case kOptYes: m_bYes = true; break;
            case kOptLimit: m_strLimit = value; break;
            case kOptKeep: {
                std::pair<std::wstring, int> keep;
                if (!ParseKeep(value, &keep)) {
                    *error = L"--keep wants ITEM:INDEX, not " + value;
                    return false;
                }
                m_vecKeep.push_back(keep);
                break;
            }
            default: break;
            }
            continue;
        }
        if (!(allowed & kOptItems)) {
            *error = L"unexpected argument " + arg;
            return false;
        }
        m_vecItems.push_back(arg);
    }
    return true;
}
