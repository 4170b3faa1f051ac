// DocumentTestKit.h: running the INI and XML atoms over files in a temporary folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "TraceAtoms/TraceAtomFile.h"
#include "TraceMgr/LastCleanTime.h"
#include "support/RulesText.h"
#include "support/TestDoubles.h"
#include "support/TestSupport.h"

namespace DocTest {

using WyTest::Attr;

// A document's text in one of the encodings the atoms keep.
struct Encoding {
    const char* name;
    std::string bom;
    std::string (*encode)(const std::wstring&);
};

// Windows-1252 for the one letter beyond ASCII the tests use.
inline std::string Ansi(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c == L'\u00e9' ? '\xE9' : c);
    return out;
}
inline std::string Utf8(const std::wstring& text) { return WyTest::ToUtf8(text); }
inline std::string Utf16LE(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}
inline std::string Utf16BE(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No clean has just run: the recent-file guard stays out of the way.
        g_llTraceLastCleanTime = 0;
        g_dTraceHoursSinceLastClean = 1000.0;
    }

    // Parses <atom type=type attributes/> over the file name in the test folder, then scans.
    BOOL ParseAndScan(CTraceAtomFile& atom, const char* type, const std::wstring& fileName,
                      const std::string& attributes) {
        tinyxml2::XMLDocument doc;
        const std::string xml = std::string("<atom type=\"") + type + "\" " +
                                Attr("path", m_dir.path()) + Attr("filename", fileName) +
                                attributes + "/>";
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return FALSE;
        if (!atom.Parse(L"docitem", doc.FirstChildElement("atom"))) return FALSE;
        atom.m_pCallBack = &m_callBack;
        atom.Scan();
        return TRUE;
    }

    // Cleans the traces whose indexes are listed (all when empty); the others are deselected.
    void Clean(CTraceAtomFile& atom, const std::vector<size_t>& only = {}) {
        TraceStatMap totals;
        for (size_t i = 0; i < atom.m_vecTrace.size(); ++i) {
            bool wanted = only.empty();
            for (size_t index : only) wanted = wanted || index == i;
            atom.m_vecTrace[i]->m_bCheck = wanted;
            totals[L"tracecount"] += 1;
        }
        atom.Clean(totals);
    }

    std::string Read(const std::wstring& name) {
        std::string bytes;
        WyTest::ReadFileBytes(m_dir / name, &bytes);
        return bytes;
    }

    // Names in the test folder other than the given one (left-over copies).
    std::vector<std::wstring> OtherFiles(const std::wstring& name) {
        std::vector<std::wstring> others;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_dir / L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return others;
        do {
            const std::wstring found = data.cFileName;
            if (found != L"." && found != L".." && found != name) others.push_back(found);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return others;
    }

    WyTest::TempDir m_dir{L"doc"};
    WyTest::RecordingCallBack m_callBack;
};

}  // namespace DocTest
