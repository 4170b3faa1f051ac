// HostArgs.h: CHostArgs, the options and operands after the command word.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Options a command may accept (bits of HostCommand::options).
enum HostOption : unsigned {
    kOptRules = 1u << 0,  // --rules FILE
    kOptJson = 1u << 1,   // --json
    kOptYes = 1u << 2,    // --yes
    kOptKeep = 1u << 3,   // --keep ITEM:INDEX (repeatable)
    kOptItems = 1u << 4,  // ITEM operands
    kOptLimit = 1u << 5,  // --limit N (the command reads N)
};

class CHostArgs {
public:
    // Parses argv[first..argc); allowed is a mask of HostOption. false with *error set on an
    // unknown or disallowed option, a missing value or a malformed --keep.
    bool Parse(int argc, wchar_t** argv, int first, unsigned allowed, std::wstring* error);

    std::wstring m_strRules;                                 // empty: the default rules
    bool m_bJson = false;
    bool m_bYes = false;
    std::vector<std::pair<std::wstring, int>> m_vecKeep;     // item name, trace index
    std::vector<std::wstring> m_vecItems;                    // empty: every item
    std::wstring m_strLimit;                                 // --limit as given
};
