// TraceAtomRegTest.cpp: the "reg" atom on scratch keys: named values and key walks in both views,
// filters, unreadable and link sub-keys, the default value, value names by their counted length,
// and cleaning.
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <winternl.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "RegistryLink.h"
#include "RegistryValue.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "TraceAtoms/TraceFilter.h"
#include "WyTraceVocabulary.h"
#include "support/RegistryTestKit.h"
#include "support/RulesText.h"
#include "support/TestDoubles.h"

namespace {

using WyTest::Attr;
using WyTest::ToUtf8;

// Drives the registry atom over scratch keys and compares what it reports with expected sets. A
// test writes values, the fixture's Scan parses a one-element rule, attaches the recording
// callback and scans, and Traces flattens the result into path, value name and view. Cleaning then
// works on the traces held by the same atom, with totals the test supplies. Filters must be loaded
// before the scan that names them, under unique names so that tests do not collide. Tests that
// take rights away from a key give them back at the end.
class TestRegAtom : public CTraceAtomReg {
public:
    using CTraceAtomReg::m_strKeyPath;
    using CTraceAtomReg::m_strValueName;
};

// (key path, value name, found in the 64-bit view)
typedef std::tuple<std::wstring, std::wstring, int> Found;
// A set makes the comparison independent of the order in which the registry lists keys and values.
// It also merges equal traces, so it cannot show a duplicate.
typedef std::set<Found> FoundSet;

// FALSE means either malformed XML or a refused rule, so a case that expects a refusal must still
// be well-formed. The document is destroyed on return, before any scan runs.
BOOL ParseAtom(CTraceAtomReg& atom, const std::string& attributes) {
    tinyxml2::XMLDocument doc;
    const std::string xml = "<atom type=\"reg\" " + attributes + "/>";
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return FALSE;
    return atom.Parse(L"regitem", doc.FirstChildElement("atom"));
}

FoundSet Traces(const CTraceAtomBase& atom) {
    FoundSet found;
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        // at() throws when a trace lacks one of the three fields, which fails the test instead of
        // comparing a default.
        found.emplace(trace->m_mapString.at(TraceField::kRegPath),
                      trace->m_mapString.at(TraceField::kRegValue),
                      static_cast<int>(trace->m_mapNumber.at(TraceField::kX64Native)));
    }
    return found;
}

// Returns void because the ASSERT macros need it; a failure leaves this helper only.
void LoadFilterXml(const std::string& filters) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(filters.c_str()), tinyxml2::XML_SUCCESS);
    ASSERT_TRUE(LoadFilters(doc.FirstChildElement("filters")));
}

// The texts are put in without escaping, so they must not contain quotes, ampersands or angle
// brackets.
std::string FilterXml(const std::wstring& name, const char* column, const char* relation,
                      const std::wstring& value, const char* action) {
    return "<filter name=\"" + ToUtf8(name) + "\" column=\"" + column + "\" relation=\"" +
           relation + "\" value=\"" + ToUtf8(value) + "\" action=\"" + action + "\"/>";
}

class RegAtomTest : public ::testing::Test {
protected:
    void Scan(TestRegAtom& atom, const std::string& attributes) {
        ASSERT_TRUE(ParseAtom(atom, attributes));
        // Set before the scan, because added traces are reported while it runs and m_vecAdded is
        // compared with the atom's list later.
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
    }
    void CleanAll(TestRegAtom& atom) {
        // The total equals the number of traces found, so cleaning them all brings it down to
        // exactly zero.
        TraceStatMap totals;
        totals[TraceField::kRegCount] = atom.m_vecTrace.size();
        atom.Clean(totals);
    }

    WyTest::ScratchKey m_key{L"regatom"};
    WyTest::RecordingCallBack m_callBack;
};

TEST_F(RegAtomTest, ValueOnlyInTheNativeViewIsFoundAndDeletedThere) {
    // Both objects stand for the same path under HKEY_LOCAL_MACHINE, one in each registry view, so
    // a value written through one view is not seen through the other.
    RegTest::ViewScratchKey native(L"reg64", KEY_WOW64_64KEY);
    RegTest::ViewScratchKey twin(native, KEY_WOW64_32KEY);
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, native.subKey(), L"Mru", L"x",
                                   KEY_WOW64_64KEY));
    // The redirected twin of the key holds a value of the same name that must stay.
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, native.subKey(), L"Keep", L"y",
                                   KEY_WOW64_32KEY));
    TestRegAtom named;
    Scan(named, Attr("path", native.fullPath()) + Attr("valuename", L"Mru"));
    // The value is missing in the default view, so the atom goes on to the 64-bit one and marks
    // the trace with 1.
    EXPECT_EQ(Traces(named), (FoundSet{Found(native.fullPath(), L"Mru", 1)}));
    TestRegAtom walk;
    Scan(walk, Attr("path", native.fullPath()));
    // Without a value name the default view already yields Keep, marked 0, and the search ends
    // there: Mru in the 64-bit view is not reported.
    EXPECT_EQ(Traces(walk), (FoundSet{Found(native.fullPath(), L"Keep", 0)}));

    // Only the named atom is cleaned. Deleting in the wrong view would leave Mru in place, which
    // the next check would show.
    CleanAll(named);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, native.subKey(), L"Mru", KEY_WOW64_64KEY));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_LOCAL_MACHINE, native.subKey(), L"Keep", KEY_WOW64_32KEY));
    EXPECT_TRUE(RegTest::KeyExists(HKEY_LOCAL_MACHINE, native.subKey(), KEY_WOW64_32KEY));
}

TEST_F(RegAtomTest, WalkFindsEveryValueAndTheDefaultValueButNotThroughLinks) {
    WyTest::ScratchKey target(L"regtarget");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, target.subKey(), L"Victim", L"v"));
    const std::wstring root = m_key.subKey();
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root, L"", L"default"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\Sub\\Deep", L"D", L"d"));
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, root + L"\\Link",
                                       RegTest::KernelPathOfUserKey(target.subKey())));
    // Checks that an ordinary open does follow the link. The victim's absence from the traces then
    // means that the walk avoided the link, not that the link was broken.
    ASSERT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, root + L"\\Link", L"Victim"));

    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()));
    // The default value is reported with an empty name. Sub holds no values of its own, so it
    // gives no trace although the walk passes through it.
    EXPECT_EQ(Traces(atom), (FoundSet{Found(m_key.fullPath(), L"", 0),
                                      Found(m_key.fullPath() + L"\\Sub\\Deep", L"D", 0)}));
    CleanAll(atom);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, root, L""));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, root + L"\\Sub\\Deep", L"D"));
    EXPECT_TRUE(RegTest::KeyExists(HKEY_CURRENT_USER, root + L"\\Sub\\Deep"));  // keys stay
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, target.subKey(), L"Victim"));
    EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, root + L"\\Link"));
}

TEST_F(RegAtomTest, UnreadableSubKeyEndsItsSiblingsButNotTheKeysOwnValues) {
    const std::wstring root = m_key.subKey();
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root, L"Own", L"o"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\A", L"Hidden", L"h"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\B", L"Later", L"l"));
    // A is listed before B, so the failure to open A comes before B is reached. B's value is then
    // not reported although B is readable, while the parent's own value still is.
    ASSERT_TRUE(RegTest::DenyAll(HKEY_CURRENT_USER, root + L"\\A"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()));
    EXPECT_EQ(Traces(atom), (FoundSet{Found(m_key.fullPath(), L"Own", 0)}));
    // Restores access so that the scratch key's tree can be removed.
    EXPECT_TRUE(RegTest::AllowAll(HKEY_CURRENT_USER, root + L"\\A"));
}

TEST_F(RegAtomTest, FiltersOnKeyNamesPathsAndValueNames) {
    const std::wstring root = m_key.subKey();
    const std::wstring full = m_key.fullPath();
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root, L"Top", L"t"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\Skip", L"S", L"s"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\Walk", L"W1", L"w"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root + L"\\Walk", L"W2", L"w"));
    const std::wstring noKey = WyTest::UniqueName(L"nokey");
    const std::wstring noPath = WyTest::UniqueName(L"nopath");
    const std::wstring noValue = WyTest::UniqueName(L"novalue");
    // The three columns match different things: regkey the last part of a key's path, regpath the
    // whole path, regvalue the value's name. The regpath filter names only the top key, so Top is
    // dropped while Skip and Walk, whose paths are longer, are still walked.
    LoadFilterXml("<filters>" + FilterXml(noKey, "regkey", "is", L"Skip", "exclude") +
                  FilterXml(noPath, "regpath", "is", full, "exclude") +
                  FilterXml(noValue, "regvalue", "is", L"W2", "exclude") + "</filters>");
    struct Case {
        std::wstring filter;
        FoundSet expected;
    } cases[] = {
        {noKey, {Found(full, L"Top", 0), Found(full + L"\\Walk", L"W1", 0),
                 Found(full + L"\\Walk", L"W2", 0)}},
        {noPath, {Found(full + L"\\Skip", L"S", 0), Found(full + L"\\Walk", L"W1", 0),
                  Found(full + L"\\Walk", L"W2", 0)}},
        {noValue, {Found(full, L"Top", 0), Found(full + L"\\Skip", L"S", 0),
                   Found(full + L"\\Walk", L"W1", 0)}},
    };
    for (const Case& c : cases) {
        TestRegAtom atom;
        Scan(atom, Attr("path", full) + Attr("filter", c.filter));
        EXPECT_EQ(Traces(atom), c.expected) << ToUtf8(c.filter);
    }
}

TEST_F(RegAtomTest, ParseRefusesRulesThatNameMoreThanAKey) {
    // The macro names a value that does not exist. The path then ends in a bare backslash, or has
    // two in a row before Child. If such a path were accepted, a rule meant for one sub-key could
    // reach the key above it.
    const std::wstring missingMacro =
        L"<?(reg)" + m_key.fullPath() + L",NoSuchValue>";  // expands to ""
    // An absent valuename asks for a walk of the tree, whereas a present but empty one is refused.
    // A path also needs both a root and a sub-key: HKEY_CURRENT_USER alone is refused with or
    // without its trailing backslash, and so is a path with nothing before the first one.
    const struct {
        std::string attributes;
        BOOL expected;
    } cases[] = {
        {Attr("path", m_key.fullPath()), TRUE},
        {Attr("path", m_key.fullPath()) + Attr("valuename", L"V"), TRUE},
        {Attr("path", m_key.fullPath()) + "valuename=\"\" ", FALSE},  // not the whole tree
        {Attr("path", m_key.fullPath() + L"\\" + missingMacro), FALSE},
        {Attr("path", m_key.fullPath() + L"\\" + missingMacro + L"\\Child"), FALSE},
        {Attr("path", L"HKEY_CURRENT_USER"), FALSE},
        {Attr("path", L"HKEY_CURRENT_USER\\"), FALSE},
        {Attr("path", L"\\Software"), FALSE},
        {"", FALSE},
        {Attr("path", L""), FALSE},
    };
    for (const auto& c : cases) {
        TestRegAtom atom;
        EXPECT_EQ(c.expected, ParseAtom(atom, c.attributes)) << c.attributes;
    }
}

TEST_F(RegAtomTest, ARescanAfterTheKeyWentKeepsNoStaleTraces) {
    const std::wstring root = m_key.subKey() + L"\\Gone";
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, root, L"Old", L"o"));
    TestRegAtom atom;
    Scan(atom, Attr("path", L"HKEY_CURRENT_USER\\" + root));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()));
    // Calls the atom directly, since the fixture's Scan would parse the rule again. The same
    // object must drop the trace of its first scan even though the key can no longer be opened.
    atom.Scan();
    EXPECT_TRUE(atom.m_vecTrace.empty());
}

TEST_F(RegAtomTest, TheNativePassKeepsWhatTheDefaultPassReported) {
    // Default view: A's value is found, B cannot be read and the key's own values are
    // filtered out, so the pass counts as incomplete and the 64-bit view is searched too.
    RegTest::ViewScratchKey native(L"regboth", KEY_WOW64_64KEY);
    // The redirected twin is the view searched first, so it holds A and B; V64 exists only in the
    // 64-bit view.
    RegTest::ViewScratchKey redirected(native, KEY_WOW64_32KEY);
    const std::wstring sub = native.subKey();  // the same path names both
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, sub + L"\\A", L"V32", L"a", KEY_WOW64_32KEY));
    ASSERT_TRUE(RegTest::CreateKey(HKEY_LOCAL_MACHINE, sub + L"\\B", KEY_WOW64_32KEY));
    ASSERT_TRUE(RegTest::SetString(HKEY_LOCAL_MACHINE, sub, L"V64", L"n", KEY_WOW64_64KEY));
    HKEY b = nullptr;
    // The handle is opened while the key still allows it and kept until the end, so the same
    // handle can lift the lock again.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, (sub + L"\\B").c_str(), 0,
                                           WRITE_DAC | KEY_WOW64_32KEY, &b));
    // A list with a header and no entries grants nobody access, so sizeof(ACL) is all the space it
    // needs.
    ACL empty;
    InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, &empty, FALSE);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(b, DACL_SECURITY_INFORMATION, &sd));
    const std::wstring noOwn = WyTest::UniqueName(L"noown");
    // The filter matches by path, and the path is the same in both views, so it also hides V64.
    // The second pass therefore adds nothing and the first pass's trace must survive it.
    LoadFilterXml("<filters>" + FilterXml(noOwn, "regpath", "is", native.fullPath(), "exclude") +
                  "</filters>");

    TestRegAtom atom;
    Scan(atom, Attr("path", native.fullPath()) + Attr("filter", noOwn));
    const FoundSet expected{Found(native.fullPath() + L"\\A", L"V32", 0)};
    EXPECT_EQ(Traces(atom), expected);
    // If the second pass emptied the list, the callback would have been told of one trace more
    // than the atom still holds.
    EXPECT_EQ(m_callBack.m_vecAdded.size(), atom.m_vecTrace.size());  // none orphaned
    // A DACL that is present but null lets everyone in, the opposite of the empty list above, so
    // the key can be removed afterwards.
    SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
    RegSetKeySecurity(b, DACL_SECURITY_INFORMATION, &sd);
    RegCloseKey(b);
}

// Gives parent\\subKey a DACL that lets everyone only query and set its values.
bool AllowOnlyValues(HKEY parent, const std::wstring& subKey) {
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    // Passes the buffer's capacity in and receives the SID's actual length.
    DWORD sidBytes = sizeof(everyone);
    alignas(DWORD) BYTE aclBytes[128];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    SECURITY_DESCRIPTOR sd;
    UniqueKey key;
    // Each step needs the one before it, and && stops at the first failure. The key is opened with
    // WRITE_DAC alone, before its DACL is replaced, and that handle stays valid for the change.
    return CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidBytes) &&
           InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
           AddAccessAllowedAce(acl, ACL_REVISION, KEY_QUERY_VALUE | KEY_SET_VALUE, everyone) &&
           InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) &&
           RegOpenKeyExW(parent, subKey.c_str(), 0, WRITE_DAC, key.put()) == ERROR_SUCCESS &&
           RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
}

TEST_F(RegAtomTest, AKeyThatOnlyLetsItsValuesBeReadAndSetStillHasTheValueDeleted) {
    const std::wstring sub = m_key.subKey() + L"\\ValuesOnly";
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, sub, L"Mru", L"x"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, sub, L"Keep", L"y"));
    // Applied after both values are written. The DACL leaves out the right to list sub-keys, so an
    // open that asks for KEY_READ or KEY_ALL_ACCESS is refused; the atom has to ask for no more
    // than reading and setting values.
    ASSERT_TRUE(AllowOnlyValues(HKEY_CURRENT_USER, sub));
    TestRegAtom atom;
    Scan(atom, Attr("path", L"HKEY_CURRENT_USER\\" + sub) + Attr("valuename", L"Mru"));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    CleanAll(atom);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, sub, L"Mru"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, sub, L"Keep"));
    EXPECT_TRUE(RegTest::AllowAll(HKEY_CURRENT_USER, sub));
}

TEST_F(RegAtomTest, CleaningAValueThatWentStillCountsIt) {
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_key.subKey(), L"V", L"v"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()) + Attr("valuename", L"V"));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    // Deletes the value behind the atom's back, so the clean finds nothing left to delete. The
    // trace is still marked as cleaned and deselected, and the total goes from 1 to 0.
    RegDeleteValueW(m_key.key(), L"V");
    TraceStatMap totals;
    totals[TraceField::kRegCount] = 1;
    atom.Clean(totals);
    EXPECT_TRUE(atom.m_vecTrace[0]->m_bCleaned);
    EXPECT_FALSE(atom.m_vecTrace[0]->m_bCheck);
    EXPECT_EQ(0u, m_callBack.m_vecReports.back().second[TraceField::kRegCount]);
}

// Totals given lower than what the clean takes off stop at zero rather than wrap around.
TEST_F(RegAtomTest, TotalsNeverWrapBelowZero) {
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_key.subKey(), L"V", L"v"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()) + Attr("valuename", L"V"));
    ASSERT_EQ(1u, atom.m_vecTrace.size());
    // The clean takes 1 off a total of 0. Plain unsigned subtraction would give a huge number, so
    // the last report must show 0, and the value itself must still be deleted.
    atom.Clean(TraceStatMap{{TraceField::kRegCount, 0}});
    EXPECT_EQ(0u, m_callBack.m_vecReports.back().second[TraceField::kRegCount]);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, m_key.subKey(), L"V"));
}

bool SetCounted(HKEY key, const std::wstring& name, const wchar_t* text) {
    return WyRegistryValue::Set(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool HasCounted(HKEY key, const std::wstring& name) {
    return WyRegistryValue::Exists(key, name) == ERROR_SUCCESS;
}

// Names are listed and removed as themselves, whatever they hold and up to the registry's
// longest: a name with a NUL is never taken for the name it begins with, nor a long name for
// the one a character shorter. The user chose only the odd names; their neighbours stay.
TEST_F(RegAtomTest, ValueNamesAreListedAndRemovedWholeByTheirLength) {
    const std::wstring hidden(L"Plain\0Hidden", 12);
    const std::wstring longest(16383, L'M');
    const std::wstring odd[] = {hidden, std::wstring(L"\0", 1), std::wstring(260, L'L'), longest};
    const std::wstring beside[] = {L"Plain", L"", longest.substr(1)};
    for (const std::wstring& name : odd) ASSERT_TRUE(SetCounted(m_key.key(), name, L"odd"));
    for (const std::wstring& name : beside) ASSERT_TRUE(SetCounted(m_key.key(), name, L"kept"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()));
    FoundSet expected;
    for (const std::wstring& name : odd) expected.emplace(m_key.fullPath(), name, 0);
    for (const std::wstring& name : beside) expected.emplace(m_key.fullPath(), name, 0);
    ASSERT_EQ(Traces(atom), expected);

    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        const std::wstring& name = trace->m_mapString[TraceField::kRegValue];
        trace->m_bCheck = std::find(std::begin(odd), std::end(odd), name) != std::end(odd);
    }
    CleanAll(atom);
    for (const std::wstring& name : odd)
        EXPECT_FALSE(HasCounted(m_key.key(), name)) << name.size();
    for (const std::wstring& name : beside)
        EXPECT_TRUE(HasCounted(m_key.key(), name)) << ToUtf8(name);
}

// A rule may name a value longer than 259 characters; the one a character shorter stays.
TEST_F(RegAtomTest, ARuleNamingALongValueFindsAndRemovesOnlyIt) {
    const std::wstring named(300, L'N');
    ASSERT_TRUE(SetCounted(m_key.key(), named, L"x"));
    ASSERT_TRUE(SetCounted(m_key.key(), named.substr(1), L"kept"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()) + Attr("valuename", named));
    ASSERT_EQ(Traces(atom), (FoundSet{Found(m_key.fullPath(), named, 0)}));
    CleanAll(atom);
    EXPECT_FALSE(HasCounted(m_key.key(), named));
    EXPECT_TRUE(HasCounted(m_key.key(), named.substr(1)));
}

// A filter judges a name holding a NUL by all of it, as the host shows it ("Plain\x00Hidden"),
// never by the part before the NUL.
TEST_F(RegAtomTest, FiltersJudgeANameHoldingANulByAllOfIt) {
    const std::wstring hidden(L"Plain\0Hidden", 12);
    ASSERT_TRUE(SetCounted(m_key.key(), hidden, L"odd"));
    ASSERT_TRUE(SetCounted(m_key.key(), L"Plain", L"kept"));
    const std::wstring only = WyTest::UniqueName(L"onlyplain");
    const std::wstring ends = WyTest::UniqueName(L"endshidden");
    LoadFilterXml("<filters>" + FilterXml(only, "regvalue", "is", L"Plain", "include") +
                  FilterXml(ends, "regvalue", "end with", L"\\x00Hidden", "include") +
                  "</filters>");
    TestRegAtom plain;
    Scan(plain, Attr("path", m_key.fullPath()) + Attr("filter", only));
    EXPECT_EQ(Traces(plain), (FoundSet{Found(m_key.fullPath(), L"Plain", 0)}));
    TestRegAtom odd;
    Scan(odd, Attr("path", m_key.fullPath()) + Attr("filter", ends));
    EXPECT_EQ(Traces(odd), (FoundSet{Found(m_key.fullPath(), hidden, 0)}));
}

// A sub-key whose name holds a NUL ("A\0B") cannot be opened by its name without opening "A":
// it is passed over, its sibling "A" is walked once, and the siblings after it still are.
TEST_F(RegAtomTest, ASubKeyWhoseNameHoldsANulIsPassedOver) {
    typedef LONG(NTAPI * NtCreateKeyFn)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, ULONG,
                                        UNICODE_STRING*, ULONG, ULONG*);
    auto ntCreateKey = reinterpret_cast<NtCreateKeyFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateKey")));
    ASSERT_NE(nullptr, ntCreateKey);
    std::wstring oddName(L"A\0B", 3);
    UNICODE_STRING name = {6, 6, &oddName[0]};
    OBJECT_ATTRIBUTES attributes = {sizeof(attributes), m_key.key(), &name, 0, nullptr, nullptr};
    HANDLE made = nullptr;
    ASSERT_EQ(0, ntCreateKey(&made, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, nullptr));
    // Deleted through this handle at the end: the scratch key's removal cannot name it.
    const UniqueKey odd(static_cast<HKEY>(made));
    ASSERT_TRUE(SetCounted(odd.get(), L"Odd", L"odd"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_key.subKey() + L"\\A", L"V", L"a"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_key.subKey() + L"\\Z", L"W", L"z"));
    TestRegAtom atom;
    Scan(atom, Attr("path", m_key.fullPath()));
    EXPECT_EQ(Traces(atom), (FoundSet{Found(m_key.fullPath() + L"\\A", L"V", 0),
                                      Found(m_key.fullPath() + L"\\Z", L"W", 0)}));
    EXPECT_EQ(ERROR_SUCCESS, WyRegistryLink::DeleteOpenKey(odd.get()));
}

}  // namespace
