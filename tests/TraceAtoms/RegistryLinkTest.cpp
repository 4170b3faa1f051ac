// RegistryLinkTest.cpp: what the registry clean must not reach: a link key at the rule's key or
// on a parent of it, made before the scan or swapped in before the clean; a sub-key that became
// a link key between the scan and the clean (also below a key the clean cannot open); a value
// whose key or data changed since the scan; values whose names lie beside the one the rule
// names; and the backup of the last registry clean when its file is a Unix link to a file
// elsewhere.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "Common/Basic/CommonDllInclude/WyWin64Helper.h"
#include "Common/WyCommonlib/WyCommon.h"
#include "IWyRegisterModule.h"
#include "RegistryValue.h"
#include "TraceAtoms/TraceAtomReg.h"
#include "WyTraceVocabulary.h"
#include "support/TestDoubles.h"
#include "support/RegistryTestKit.h"
#include "support/PredefKeyOverride.h"
#include "support/ScopedUnixLink.h"

namespace {

class RegistryLinkTest : public ::testing::Test {
protected:
    void ScanAndClean(const std::string& attributes, void (*betweenScanAndClean)(void*) = nullptr,
                      void* context = nullptr) {
        CTraceAtomReg atom;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(tinyxml2::XML_SUCCESS,
                  doc.Parse(("<atom type=\"reg\" " + attributes + "/>").c_str()));
        ASSERT_TRUE(atom.Parse(L"regitem", doc.FirstChildElement("atom")));
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
        m_nFound = atom.m_vecTrace.size();
        if (betweenScanAndClean) betweenScanAndClean(context);
        TraceStatMap totals;
        for (const CTraceDataPtr& trace : atom.m_vecTrace) trace->m_bCheck = TRUE;
        totals[TraceField::kRegCount] = atom.m_vecTrace.size();
        atom.Clean(totals);
        m_traces = atom.m_vecTrace;
    }
    // What the clean said of the trace it left, empty when it did not leave it.
    static std::wstring LeftReason(const CTraceDataPtr& trace) {
        auto found = trace->m_mapString.find(TraceField::kLeftReason);
        return found == trace->m_mapString.end() ? std::wstring() : found->second;
    }
    static std::string Attr(const char* name, const std::wstring& value) {
        return std::string(name) + "=\"" + WyTest::ToUtf8(value) + "\" ";
    }

    WyTest::ScratchKey m_rule{L"reglink"};
    WyTest::ScratchKey m_victim{L"regvictim"};
    WyTest::RecordingCallBack m_callBack;
    size_t m_nFound = 0;
    std::vector<CTraceDataPtr> m_traces;  // the atom's traces after the clean
};

// Handed to the hook as its untyped context; swapped carries the outcome back to the test.
struct SwapToLink {
    std::wstring sub;     // below HKCU: the scanned sub-key
    std::wstring target;  // kernel path of the victim key
    bool swapped;
};

// The real key has to go before a link can take its name. The link is tried only if the deletion
// succeeded, and swapped is true only when both steps worked.
void ReplaceByLink(void* context) {
    SwapToLink* swap = static_cast<SwapToLink*>(context);
    swap->swapped = RegDeleteTreeW(HKEY_CURRENT_USER, swap->sub.c_str()) == ERROR_SUCCESS &&
                    RegTest::CreateLinkKey(HKEY_CURRENT_USER, swap->sub, swap->target);
}

// The scan finds two values, Top in the rule's key and Mru in Sub. After the swap the path Sub\Mru
// leads to the victim's Mru, which bears the same name so that a clean following the link would
// delete it. Top must go, which proves that the clean did run.
TEST_F(RegistryLinkTest, ASubKeyThatBecameALinkAfterTheScanKeepsItsTargetsValue) {
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_rule.subKey(), L"Top", L"t"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_rule.subKey() + L"\\Sub", L"Mru", L"x"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru", L"victim"));
    SwapToLink swap = {m_rule.subKey() + L"\\Sub", RegTest::KernelPathOfUserKey(m_victim.subKey()),
                       false};
    ScanAndClean(Attr("path", m_rule.fullPath()), &ReplaceByLink, &swap);
    // Without the link in place the victim's value would survive anyway and the test would prove
    // nothing.
    ASSERT_TRUE(swap.swapped);
    EXPECT_EQ(2u, m_nFound);
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru"));
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, m_rule.subKey(), L"Top"));
    // An ordinary open of a link key lands on its target, so the link is removed with the helper
    // made for links.
    EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, swap.sub));
}

// The rule's key App\Recent, or its parent App, is a link key to the victim's key of the same
// name, whose value has the name and data of the rule's own: only where the key is tells them
// apart. Made before the scan the rule offers nothing and the log says so; swapped in before
// the clean the scanned trace is left, and says why.
TEST_F(RegistryLinkTest, ALinkKeyAtOrAboveTheRulesKeyKeepsTheVictimsValue) {
    const struct {
        const char* label;
        bool atParent;
        bool atPrompt;
    } cases[] = {
        {"rule key, before the scan", false, false},
        {"rule key, at the prompt", false, true},
        {"parent, before the scan", true, false},
        {"parent, at the prompt", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WyTest::ScratchKey rule(L"linkrule");
        WyTest::ScratchKey victim(L"linkvictim");
        const std::wstring linked = c.atParent ? L"\\App" : L"\\App\\Recent";
        const std::wstring ruleKey = rule.fullPath() + L"\\App\\Recent";
        ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, victim.subKey() + L"\\App\\Recent",
                                       L"Mru", L"same"));
        SwapToLink swap = {rule.subKey() + linked,
                           RegTest::KernelPathOfUserKey(victim.subKey() + linked), false};
        if (c.atPrompt) {
            ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, rule.subKey() + L"\\App\\Recent",
                                           L"Mru", L"same"));
        } else {
            ASSERT_TRUE(RegTest::CreateKey(HKEY_CURRENT_USER, rule.subKey()));
            ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, swap.sub, swap.target));
            ASSERT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER,
                                             rule.subKey() + L"\\App\\Recent", L"Mru"));
        }
        WyTest::RecordingLog log;
        m_traces.clear();
        ScanAndClean(Attr("path", ruleKey), c.atPrompt ? &ReplaceByLink : nullptr, &swap);

        EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, victim.subKey() + L"\\App\\Recent",
                                         L"Mru"));
        if (c.atPrompt) {
            EXPECT_TRUE(swap.swapped);
            ASSERT_EQ(1u, m_traces.size());
            EXPECT_EQ(L"a link key on its key's path", LeftReason(m_traces[0]));
            EXPECT_EQ(1u, m_callBack.LastTotals()[TraceField::kRegCount]);  // not counted gone
        } else {
            EXPECT_EQ(0u, m_nFound);
            EXPECT_TRUE(log.Has({ruleKey, L"link key"}));
        }
        EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, swap.sub));
    }
}

// Each trace carries the key the scan read and its value's type and data; the clean removes a
// value only while both are as the scan saw them, and records only what it removed.
TEST_F(RegistryLinkTest, AValueWhoseKeyOrDataChangedSinceTheScanIsLeft) {
    typedef void (*Change)(HKEY key, CTraceData* trace);
    const struct {
        const char* label;
        Change change;
        const wchar_t* left;  // null: removed
    } cases[] = {
        {"untouched", [](HKEY, CTraceData*) {}, nullptr},
        {"written again as it was",
         [](HKEY key, CTraceData*) {
             RegSetValueExW(key, L"Mru", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
         },
         nullptr},
        {"new data",
         [](HKEY key, CTraceData*) {
             RegSetValueExW(key, L"Mru", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"y"), 4);
         },
         L"changed since the scan"},
        {"the same bytes as another type",
         [](HKEY key, CTraceData*) {
             RegSetValueExW(key, L"Mru", 0, REG_BINARY, reinterpret_cast<const BYTE*>(L"x"), 4);
         },
         L"changed since the scan"},
        {"another key's record",
         [](HKEY, CTraceData* trace) {
             trace->m_mapString[TraceField::kScanPlace] += L"Elsewhere";
         },
         L"its key is no longer the one the scan read"},
        {"no record of its data",
         [](HKEY, CTraceData* trace) { trace->m_mapString.erase(TraceField::kDataHash); },
         L"no record of what the scan read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WyTest::ScratchKey key(L"changed");
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.key(), L"Mru", 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>(L"x"), 4));
        WyTest::RecordingHistory history;
        CTraceAtomReg atom;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(tinyxml2::XML_SUCCESS,
                  doc.Parse(("<atom type=\"reg\" " + Attr("path", key.fullPath()) + "/>").c_str()));
        ASSERT_TRUE(atom.Parse(L"regitem", doc.FirstChildElement("atom")));
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
        ASSERT_EQ(1u, atom.m_vecTrace.size());
        CTraceData* trace = atom.m_vecTrace[0].get();
        EXPECT_EQ(L"1:", trace->m_mapString[TraceField::kDataHash].substr(0, 2));
        std::wstring place;
        ASSERT_EQ(ERROR_SUCCESS, WyRegistryValue::KernelName(key.key(), &place));
        EXPECT_EQ(place, trace->m_mapString[TraceField::kScanPlace]);
        c.change(key.key(), trace);
        atom.Clean(TraceStatMap{{TraceField::kRegCount, 1}});

        EXPECT_TRUE(trace->m_bCleaned);
        EXPECT_EQ(c.left == nullptr,
                  !RegTest::ValueExists(HKEY_CURRENT_USER, key.subKey(), L"Mru"));
        EXPECT_EQ(c.left ? c.left : L"", LeftReason(atom.m_vecTrace[0]));
        EXPECT_EQ(c.left ? 1u : 0u, m_callBack.LastTotals()[TraceField::kRegCount]);
        EXPECT_EQ(c.left ? 0u : 1u, history.m_vecRows.size());
    }
}

struct LockAndLink {
    std::wstring locked;  // below HKCU: a scanned key the clean can no longer open
    SwapToLink leaf;      // a key below it, replaced by a link to the victim
};

// The denial is tried only after the leaf has become a link, and leaf.swapped then stands for both
// steps, so the test has one flag to check.
void LockAboveALink(void* context) {
    LockAndLink* swap = static_cast<LockAndLink*>(context);
    ReplaceByLink(&swap->leaf);
    swap->leaf.swapped = swap->leaf.swapped && RegTest::DenyAll(HKEY_CURRENT_USER, swap->locked);
}

// A key on the way that the clean cannot open hides a link below it: nothing is deleted then,
// not even by the path's name, which would pass the locked key and follow the link.
TEST_F(RegistryLinkTest, AKeyTheCleanCannotOpenKeepsTheValueBehindALinkBelowIt) {
    // Sub holds no value of its own; the only one is Mru in Leaf, hence the single trace expected
    // below.
    const std::wstring sub = m_rule.subKey() + L"\\Sub";
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, sub + L"\\Leaf", L"Mru", L"x"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru", L"victim"));
    LockAndLink swap = {sub, {sub + L"\\Leaf", RegTest::KernelPathOfUserKey(m_victim.subKey()),
                              false}};
    ScanAndClean(Attr("path", m_rule.fullPath()), &LockAboveALink, &swap);
    ASSERT_TRUE(swap.leaf.swapped);
    EXPECT_EQ(1u, m_nFound);
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru"));
    // The denial is stored with the key and would outlast the clean, so access is given back
    // before the link and the keys are removed.
    EXPECT_TRUE(RegTest::AllowAll(HKEY_CURRENT_USER, sub));
    EXPECT_TRUE(RegTest::DeleteLinkKey(HKEY_CURRENT_USER, swap.leaf.sub));
}

// The neighbours are one character longer, one shorter, padded with a space at either end, and one
// with a backslash, which is legal in a value name and must not be read as a path. A count of 1
// shows that the scan already matches the name exactly, before the clean has its say.
TEST_F(RegistryLinkTest, ValuesNamedBesideTheRulesValueStay) {
    const wchar_t* beside[] = {L"Recent2", L"Recen", L"Recent ", L" Recent", L"Recent\\x"};
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_rule.subKey(), L"Recent", L"gone"));
    for (const wchar_t* name : beside)
        ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_rule.subKey(), name, L"kept"));
    ScanAndClean(Attr("path", m_rule.fullPath()) + Attr("valuename", L"Recent"));
    EXPECT_EQ(1u, m_nFound);
    EXPECT_FALSE(RegTest::ValueExists(HKEY_CURRENT_USER, m_rule.subKey(), L"Recent"));
    for (const wchar_t* name : beside)
        EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_rule.subKey(), name))
            << WyTest::ToUtf8(name);
}

// Here the link is the last part of the path given to the key deletion: the call must succeed on
// the link, while the victim key behind it keeps its value.
TEST_F(RegistryLinkTest, TheHelpersKeyDeletionTakesALinkButNotItsTarget) {
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru", L"victim"));
    const std::wstring link = m_rule.subKey() + L"\\Link";
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, link,
                                       RegTest::KernelPathOfUserKey(m_victim.subKey())));
    WyWin64Helper::CWyWin64Helper helper;
    ASSERT_TRUE(helper.IsInitialized());
    EXPECT_EQ(ERROR_SUCCESS, helper.Reg64DeleteKey(HKEY_CURRENT_USER, link.c_str()));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru"));
    // A link key that is still there is taken away here, so it does not linger below the scratch
    // key.
    if (RegTest::KeyExists(HKEY_CURRENT_USER, link)) RegTest::DeleteLinkKey(HKEY_CURRENT_USER, link);
}

// The helper's value and key deletions by a path that leads through a link key leave what the
// link leads to.
TEST_F(RegistryLinkTest, TheHelpersDeletionsByPathDoNotGoThroughALinkKey) {
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru", L"victim"));
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, m_victim.subKey() + L"\\Inner", L"V", L"v"));
    const std::wstring link = m_rule.subKey() + L"\\Link";
    ASSERT_TRUE(RegTest::CreateLinkKey(HKEY_CURRENT_USER, link,
                                       RegTest::KernelPathOfUserKey(m_victim.subKey())));
    WyWin64Helper::CWyWin64Helper helper;
    ASSERT_TRUE(helper.IsInitialized());
    // Both calls must fail, not merely do nothing: the value Mru and the key Inner exist only
    // behind the link, so success would mean that the link was followed.
    EXPECT_NE(ERROR_SUCCESS, helper.Reg64DeleteValue(HKEY_CURRENT_USER, link.c_str(), L"Mru"));
    EXPECT_NE(ERROR_SUCCESS, helper.Reg64DeleteKey(HKEY_CURRENT_USER, (link + L"\\Inner").c_str()));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_victim.subKey(), L"Mru"));
    EXPECT_TRUE(RegTest::ValueExists(HKEY_CURRENT_USER, m_victim.subKey() + L"\\Inner", L"V"));
    RegTest::DeleteLinkKey(HKEY_CURRENT_USER, link);
}

// The backup's path is made a link to a file in another folder, then a backup is run. Locals are
// destroyed in reverse order, so the link goes and the key override ends before the two folders
// are removed.
TEST(RegistryBackupLinkTest, ABackupFileThatIsALinkLeavesItsTargetWhole) {
    WyTest::TempDir appData(L"appdata");
    WyTest::TempDir outside(L"victim");
    WyTest::CPredefKeyOverride user(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.active());
    ASSERT_TRUE(user.SetString(
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"AppData",
        appData.path()));
    std::wstring backupPath;
    ASSERT_TRUE(WyCommonLib::WyRegBackupPathFn()(&backupPath));
    // Position 0 means the path begins with the temporary folder. This confirms that the
    // redirected AppData is in use before a link is planted there.
    ASSERT_EQ(0u, backupPath.find(appData.path()));
    // CreateDirectoryW makes one level at a time, so the parent comes first; the link needs both.
    ASSERT_TRUE(CreateDirectoryW((appData / L"Halvorn").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((appData / L"Halvorn\\Sweepkit").c_str(), nullptr));
    const std::wstring victim = outside / L"victim.txt";
    const std::string text = "victim's own text";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, text));
    WyTest::ScopedUnixLink link(backupPath, victim);
    ASSERT_TRUE(link.made());

    WyTest::ScratchKey key(L"backuplink");
    ASSERT_TRUE(RegTest::SetString(HKEY_CURRENT_USER, key.subKey(), L"Mru", L"x"));
    IWyRegisterModule* module = nullptr;
    ASSERT_EQ(S_OK, WyCommonLib::WyRegisterGetModuleFn()(&module));
    module->OnCleanPrepared();
    // Sent between the two OnCleanPrepared calls, so that the backup has a value to deal with
    // while it is open.
    module->NotifyRegValueClean(key.fullPath().c_str(), L"Mru", 0);
    module->OnCleanPrepared();  // closes the backup
    module->Release();

    std::string after;
    ASSERT_TRUE(WyTest::ReadFileBytes(victim, &after));
    // Compared inside EXPECT_TRUE so that a failure prints the size rather than the file's bytes,
    // which may be binary.
    EXPECT_TRUE(text == after) << after.size() << " bytes";
    EXPECT_TRUE(link.IsIntact());
}

}  // namespace
