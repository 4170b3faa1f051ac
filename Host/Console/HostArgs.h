// HostArgs.h: CHostArgs, the options and operands after the command word.
#pragma once

#include <string>
#include <vector>

#include "KeepPattern.h"
#include "TraceResults.h"

// Options a command may accept (bits of HostCommand::options).
enum HostOption : unsigned {
    kOptRules = 1u << 0,    // --rules FILE
    kOptJson = 1u << 1,     // --json
    kOptYes = 1u << 2,      // --yes
    kOptKeep = 1u << 3,     // --keep ITEM:INDEX|ITEM:GLOB (repeatable)
    kOptItems = 1u << 4,    // operands (ITEM..., or the command's own words)
    kOptSave = 1u << 5,     // --save PLAN
    kOptPlan = 1u << 6,     // --plan PLAN
    kOptAll = 1u << 7,      // --all
    kOptDetails = 1u << 8,  // --details, --quiet
    kOptClear = 1u << 9,    // --clear
    kOptLimit = 1u << 10,   // --limit N (the command reads N)
    kOptShowReports = 1u << 11,  // --show-reports
    kOptNoWait = 1u << 12,       // --no-wait
    kOptOlderThan = 1u << 13,    // --older-than AGE
    kOptOut = 1u << 14,          // --out FILE
};

class CHostArgs {
public:
    // Parses argv[first..argc); allowed is a mask of HostOption ("--help" is always allowed).
    // An option's value follows it ("--rules FILE") or is joined to it ("--rules=FILE"). false
    // with *error set on an unknown or disallowed option, a missing value, a malformed --keep or
    // --older-than.
    bool Parse(int argc, wchar_t** argv, int first, unsigned allowed, std::wstring* error);

    Detail ListingDetail() const {
        return m_bQuiet ? Detail::kQuiet : m_bDetails ? Detail::kAll : Detail::kFirstTen;
    }

    std::wstring m_strRules;                 // empty: the default rules
    bool m_bJson = false;
    bool m_bYes = false;
    std::vector<CKeepPattern> m_vecKeep;
    std::wstring m_strSave;                  // scan --save PLAN
    std::wstring m_strPlan;                  // clean --plan PLAN
    bool m_bAll = false;
    bool m_bDetails = false;
    bool m_bQuiet = false;
    bool m_bClear = false;
    bool m_bHelp = false;
    std::wstring m_strLimit;                 // history --limit N, as given
    bool m_bShowReports = false;             // scan/clean --show-reports
    bool m_bNoWait = false;                  // scan/clean --no-wait: another run holds the lock
    std::wstring m_strOlderThan;             // scan/clean --older-than AGE, as given ("7d")
    long long m_llOlderThanSeconds = 0;      // the same in seconds; 0 when not given
    std::wstring m_strOut;                   // import --out RULES
    std::vector<std::wstring> m_vecItems;    // operands; for scan and clean, empty: the default
};
