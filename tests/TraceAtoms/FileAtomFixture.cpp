// FileAtomFixture.cpp: the shared parts of the file-atom tests (see FileAtomFixture.h).
#include "FileAtomFixture.h"

#include <tinyxml2.h>

namespace WyTest {

// The attributes go in as raw XML text, so values must already be escaped; path="C:\x" becomes
// <atom type="file" path="C:\x"/>. Malformed text returns FALSE before the atom is touched.
BOOL ParseAtom(CTraceAtomFile& atom, const std::string& attributes, const wchar_t* itemName) {
    tinyxml2::XMLDocument doc;
    const std::string xml = "<atom type=\"file\" " + attributes + "/>";
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return FALSE;
    return atom.Parse(itemName, doc.FirstChildElement("atom"));
}

// Reads twice: the first call has no output buffer and only learns the length, the second fills a
// buffer one character longer for the terminator. The reader is looked up on each call, so a live
// PrivateSkipList redirects it.
std::string ReadSkipList() {
    auto read = WyCommonLib::GetBufFromFileFn();
    if (!read) return std::string();
    wchar_t work[261] = {};
    const DWORD length = read(work, 260, nullptr, 0, L"\\tracelist.drt", TRUE);
    std::wstring text(length + 1, L'\0');
    wchar_t work2[261] = {};
    read(work2, 260, &text[0], length + 1, L"\\tracelist.drt", TRUE);
    return ToUtf8(text.c_str());
}

WyCommonLib::Sig_AddSthToFile PrivateSkipList::s_add = nullptr;
WyCommonLib::Sig_GetBufFromFile PrivateSkipList::s_get = nullptr;
WyCommonLib::Sig_DelSthFromFile PrivateSkipList::s_del = nullptr;
std::wstring PrivateSkipList::s_name;

PrivateSkipList::PrivateSkipList()
    : m_bUsable(TakeRealFunctions()),
      m_add("AddSthToFile", WyCommonLib::AsFarProc(&Add)),
      m_get("GetBufFromFile", WyCommonLib::AsFarProc(&Get)),
      m_del("DelSthFromFile", WyCommonLib::AsFarProc(&Del)) {}

PrivateSkipList::~PrivateSkipList() {
    wchar_t file[261] = {};
    // The null buffer asks for no text; a path left empty means there is nothing to delete.
    if (s_get) s_get(file, 260, nullptr, 0, s_name.c_str(), TRUE);  // composes its path
    if (file[0]) DeleteFileW(file);
}

bool PrivateSkipList::TakeRealFunctions() {
    s_add = WyCommonLib::AddSthToFileFn();
    s_get = WyCommonLib::GetBufFromFileFn();
    s_del = WyCommonLib::DelSthFromFileFn();
    s_name = L"\\" + UniqueName(L"tracelist") + L".drt";
    return s_add && s_get && s_del;
}

// The caller's list name is dropped and s_name put in its place; the other arguments pass
// unchanged.
BOOL WINAPI PrivateSkipList::Add(wchar_t* work, DWORD workChars, const wchar_t* text,
                                 const wchar_t*, BOOL inCommonDir) {
    return s_add(work, workChars, text, s_name.c_str(), inCommonDir);
}

BOOL WINAPI PrivateSkipList::Del(wchar_t* work, DWORD workChars, const wchar_t* text,
                                 const wchar_t*, BOOL inCommonDir) {
    return s_del(work, workChars, text, s_name.c_str(), inCommonDir);
}

DWORD WINAPI PrivateSkipList::Get(wchar_t* work, DWORD workChars, wchar_t* out, DWORD outChars,
                                  const wchar_t*, BOOL inCommonDir) {
    return s_get(work, workChars, out, outChars, s_name.c_str(), inCommonDir);
}

std::set<std::wstring> FileAtomTest::ScanRelative(TestFileAtom& atom,
                                                  const std::string& attributes) {
    std::set<std::wstring> found;
    if (!ParseAtom(atom, attributes)) {
        ADD_FAILURE() << "parse failed: " << attributes;
        return found;
    }
    atom.m_pCallBack = &m_callBack;
    m_callBack.m_vecAdded.clear();
    atom.Scan();
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        std::wstring path = trace->m_mapString[L"filepath"];
        const std::wstring prefix = Root() + L"\\";
        // A path outside the root stays whole, so a stray find shows up in the comparison.
        if (path.compare(0, prefix.size(), prefix) == 0) path = path.substr(prefix.size());
        found.insert(path);
    }
    EXPECT_EQ(m_callBack.m_vecAdded.size(), atom.m_vecTrace.size());
    return found;
}

std::set<std::wstring> FileAtomTest::ScanRelative(const std::string& attributes) {
    TestFileAtom atom;
    return ScanRelative(atom, attributes);
}

TraceStatMap FileAtomTest::Totals(const CTraceAtomFile& atom) {
    TraceStatMap totals;
    for (const CTraceDataPtr& trace : atom.m_vecTrace) {
        // Two traces with a filesize of 5 each give a filesize total of 10.
        for (const auto& count : trace->m_mapNumber) totals[count.first] += count.second;
    }
    return totals;
}

}  // namespace WyTest
