// PathMacroScanTest.cpp: a file atom whose rule path holds a "(reg)" macro without a value, or
// one whose expansion is not absolute, finds nothing, though a file waits where the path would
// point with the macro left out or taken from the working folder.
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomFile.h"
#include "TraceMgr/LastCleanTime.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace {

class PathMacroScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No clean has just run: the recent-file guard stays out of the way.
        g_llTraceLastCleanTime = 0;
        g_dTraceHoursSinceLastClean = 1000.0;
        ASSERT_NE(m_key.key(), nullptr);
        const std::wstring cache = m_dir / L"Cache";
        SetString(L"CacheDir", cache);
        SetString(L"RelativeDir", L"Cache");
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"x\\important.doc", "victim"));
        ASSERT_TRUE(WyTest::WriteFileBytes(m_dir / L"Cache\\x\\cache.tmp", "trace"));
        // Relative paths would be taken from here.
        wchar_t cwd[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, cwd);
        m_previousCwd = cwd;
        ASSERT_TRUE(SetCurrentDirectoryW(m_dir.path().c_str()));
    }
    void TearDown() override { SetCurrentDirectoryW(m_previousCwd.c_str()); }

    void SetString(const wchar_t* name, const std::wstring& text) {
        RegSetValueExW(m_key.key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring Reg(const std::wstring& subKey, const wchar_t* value) const {
        return L"<?(reg)" + m_key.fullPath() + subKey + L"," + value + L">";
    }

    // The paths a scan of a file atom with this rule path finds.
    std::vector<std::wstring> Scan(const std::wstring& path) {
        std::vector<std::wstring> found;
        tinyxml2::XMLDocument doc;
        const std::string xml = "<atom type=\"file\" path=\"" + WyTest::ToUtf8(path) + "\"/>";
        CTraceAtomFile atom;
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS ||
            !atom.Parse(L"files", doc.FirstChildElement("atom"))) {
            ADD_FAILURE() << "parse failed: " << xml;
            return found;
        }
        WyTest::RecordingCallBack callBack;
        atom.m_pCallBack = &callBack;
        atom.Scan();
        for (const CTraceDataPtr& trace : atom.m_vecTrace)
            found.push_back(trace->m_mapString[L"filepath"]);
        return found;
    }

    WyTest::ScratchKey m_key{L"macroscan"};
    WyTest::TempDir m_dir{L"macroscan"};
    std::wstring m_previousCwd;
};

TEST_F(PathMacroScanTest, MacroWithoutValueOrRelativeExpansionFindsNothing) {
    struct Case {
        const char* label;
        std::wstring path;
    } const cases[] = {
        // Left out, the macro would make "<dir>\x".
        {"missing key", m_dir.path() + L"\\" + Reg(L"\\NoSuchApp", L"CacheDir") + L"\\x"},
        {"missing value", m_dir.path() + L"\\" + Reg(L"", L"NoSuchValue") + L"\\x"},
        // Both would be taken from the working folder: "x" and "Cache\x".
        {"missing key, no leading separator", Reg(L"\\NoSuchApp", L"CacheDir") + L"x"},
        {"relative value", Reg(L"", L"RelativeDir") + L"\\x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scan(c.path), std::vector<std::wstring>()) << c.label;
    }
    EXPECT_TRUE(WyTest::FileExists(m_dir / L"x\\important.doc"));
}

TEST_F(PathMacroScanTest, MacroWithAnAbsoluteValueFindsItsFiles) {
    EXPECT_EQ(Scan(Reg(L"", L"CacheDir") + L"\\x"),
              std::vector<std::wstring>{m_dir / L"Cache\\x\\cache.tmp"});
}

}  // namespace
