// TraceAtomFileHistoryTest.cpp: the history clearing of the item "iehistory" through the system's
// Internet options.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"
#include "FileAtomFixture.h"

namespace {

using namespace WyTest;

TEST_F(FileAtomTest, IeHistoryItemClearsThroughInternetOptions) {
    Make(L"h.txt");
    TestFileAtom atom;
    ASSERT_TRUE(ParseAtom(atom, Attr("path", Root()), L"iehistory"));
    atom.m_pCallBack = &m_callBack;
    ASSERT_TRUE(atom.Scan());
    EXPECT_TRUE(atom.Clean(Totals(atom)));
    EXPECT_FALSE(FileExists(m_dir / L"h.txt"));

    // The system reports Windows 7 here: the shell starts the clearing.
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) <= 1) {
        EXPECT_TRUE(atom.ClearIEHistory());
    }
    // Later systems get it on a desktop of its own, which stays open while atoms live.
    atom.RunOnHiddenDesktop();
    UniqueDesktop desktop(OpenDesktopW(L"MyDesktop", 0, FALSE, DESKTOP_READOBJECTS));
    EXPECT_TRUE(desktop);
}

// The full paths of the modules that the loader maps while it lives, from the loader's own
// notifications, so that a module loaded and freed inside one call is seen too.
class LoadedModules {
public:
    LoadedModules() : m_cookie(nullptr) {
        auto enroll = reinterpret_cast<EnrollFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrRegisterDllNotification")));
        if (enroll && enroll(0, &OnLoaderEvent, this, &m_cookie) != 0) m_cookie = nullptr;
    }
    ~LoadedModules() {
        auto leave = reinterpret_cast<LeaveFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrUnregisterDllNotification")));
        if (m_cookie && leave) leave(m_cookie);
    }
    LoadedModules(const LoadedModules&) = delete;
    LoadedModules& operator=(const LoadedModules&) = delete;

    bool watching() const { return m_cookie != nullptr; }
    bool Saw(const std::wstring& path) const {
        for (const std::wstring& loaded : m_paths) {
            if (_wcsicmp(loaded.c_str(), path.c_str()) == 0) return true;
        }
        return false;
    }

private:
    struct LoaderText {
        USHORT bytes, capacity;
        const wchar_t* text;
    };
    struct LoadedData {
        ULONG flags;
        const LoaderText* fullName;
        const LoaderText* baseName;
        void* base;
        ULONG imageSize;
    };
    typedef void(CALLBACK* EventFn)(ULONG, const LoadedData*, void*);
    typedef LONG(NTAPI* EnrollFn)(ULONG, EventFn, void*, void**);
    typedef LONG(NTAPI* LeaveFn)(void*);
    static const ULONG kLoaded = 1;

    static void CALLBACK OnLoaderEvent(ULONG reason, const LoadedData* data, void* context) {
        if (reason != kLoaded || !data || !data->fullName) return;
        static_cast<LoadedModules*>(context)->m_paths.emplace_back(
            data->fullName->text, data->fullName->bytes / sizeof(wchar_t));
    }

    void* m_cookie;
    std::vector<std::wstring> m_paths;
};

const char kPlantedChildVariable[] = "WY_PLANTED_CPL_CHILD";

// A library named "inetcpl.cpl" beside the program (and in its current folder) is not the
// system's Internet options: the history clearing loads the system's own.
TEST_F(FileAtomTest, PlantedInternetOptionsBesideTheHostIsNotLoaded) {
    char child[8] = {};
    if (GetEnvironmentVariableA(kPlantedChildVariable, child, sizeof(child))) {
        const std::wstring planted = ExeFolder() + L"\\inetcpl.cpl";
        ASSERT_TRUE(FileExists(planted));
        wchar_t system[MAX_PATH + 1] = {};
        ASSERT_TRUE(GetSystemDirectoryW(system, MAX_PATH));
        LoadedModules loaded;
        ASSERT_TRUE(loaded.watching());
        TestFileAtom atom;
        atom.ClearIEHistory();
        EXPECT_FALSE(loaded.Saw(planted));
        EXPECT_TRUE(loaded.Saw(std::wstring(system) + L"\\inetcpl.cpl"));
        return;
    }
    // A copy of this program in a folder of its own, beside a library planted under that name.
    TempDir host(L"host");
    wchar_t exe[MAX_PATH + 1] = {};
    ASSERT_TRUE(GetModuleFileNameW(nullptr, exe, MAX_PATH));
    const std::wstring copy = host / L"fileatom_child.exe";
    ASSERT_TRUE(CopyFileW(exe, copy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((ExeFolder() + L"\\WyLogEx.dll").c_str(),
                          (host / L"inetcpl.cpl").c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA(kPlantedChildVariable, "1"));
    const std::wstring filter =
        L" --gtest_filter=FileAtomTest.PlantedInternetOptionsBesideTheHostIsNotLoaded";
    const ProcessResult run = RunProcess(L"\"" + copy + L"\"" + filter, host.path());
    SetEnvironmentVariableA(kPlantedChildVariable, nullptr);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
}

}  // namespace
