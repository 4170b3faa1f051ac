// TraceKindsTest.cpp: how the host tells whether a cleaned trace is really gone: a file by its
// path, a registry value in the view it was found in.
#include <gtest/gtest.h>

#include <string>

#include "TraceKinds.h"
#include "WyTraceVocabulary.h"
#include "support/TestSupport.h"

namespace {

using WyTraceKinds::Presence;

CTraceData RegTrace(const std::wstring& path, const std::wstring& value) {
    CTraceData trace;
    trace.m_nType = 2;
    trace.m_mapString[TraceField::kRegPath] = path;
    trace.m_mapString[TraceField::kRegValue] = value;
    trace.m_mapNumber[TraceField::kRegCount] = 1;
    return trace;
}

TEST(TraceKinds, ARegistryValueIsLookedForWhereItWasFound) {
    WyTest::ScratchKey key(L"kinds");
    const wchar_t text[] = L"x";
    ASSERT_EQ(RegSetValueExW(key.key(), L"Here", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.key(), L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)), ERROR_SUCCESS);
    struct RegCase {
        const wchar_t* subKey;  // below the scratch key; empty: the key itself
        const wchar_t* value;
        Presence presence;
    } cases[] = {
        {L"", L"Here", Presence::kStillThere},
        {L"", L"", Presence::kStillThere},  // the default value
        {L"", L"Gone", Presence::kGone},
        {L"\\NoSuchKey", L"Here", Presence::kGone},
    };
    for (const RegCase& c : cases) {
        CTraceData trace = RegTrace(key.fullPath() + c.subKey, c.value);
        EXPECT_EQ(WyTraceKinds::CheckCleaned(trace).presence, c.presence)
            << WyTest::ToUtf8(c.subKey) << " " << WyTest::ToUtf8(c.value);
    }
    // Without its value name the trace names nothing the host can look for.
    CTraceData nameless = RegTrace(key.fullPath(), L"");
    nameless.m_mapString.erase(TraceField::kRegValue);
    EXPECT_EQ(WyTraceKinds::CheckCleaned(nameless).presence, Presence::kUnknown);
}

TEST(TraceKinds, AFileIsLookedForByItsPath) {
    WyTest::TempDir dir(L"kinds");
    ASSERT_TRUE(WyTest::WriteFileBytes(dir / L"stays.txt", "x"));
    CTraceData trace;
    trace.m_nType = 1;
    trace.m_mapString[TraceField::kFilePath] = dir / L"stays.txt";
    EXPECT_EQ(WyTraceKinds::CheckCleaned(trace).presence, Presence::kStillThere);
    trace.m_mapString[TraceField::kFilePath] = dir / L"gone.txt";
    EXPECT_EQ(WyTraceKinds::CheckCleaned(trace).presence, Presence::kGone);
}

}  // namespace
