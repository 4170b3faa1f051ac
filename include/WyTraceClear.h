// WyTraceClear.h: the interface a host compiles against to drive the trace-cleaning engine.
//
// The engine DLL exports one function, NvGetModule, which hands out ITraceItemMgr. The layout of
// every type here is a C++ ABI shared with the host (same compiler, same standard library), so
// the slot order of each interface and the field order of each record are fixed.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <list>
#include <map>
#include <set>
#include <string>

// {BF41AABE-4135-476B-80C4-8DA4552899FC}
static const IID IID_ITraceItemMgr = {
    0xBF41AABE, 0x4135, 0x476B, {0x80, 0xC4, 0x8D, 0xA4, 0x55, 0x28, 0x99, 0xFC}};

// Statistic name ("filecount", "filesize", "regcount", "tracecount", ...) to its count.
typedef std::map<std::wstring, unsigned long long> TraceStatMap;

// Root of the engine's reference-counted objects: only a virtual destructor.
class INvUnknown {
public:
    virtual ~INvUnknown() {}
};

// One trace: a file, a registry value, an INI entry, a table, an XML node, ...
class CTraceData : public INvUnknown {
public:
    CTraceData() : m_nRef(0), m_nType(0), m_bCheck(TRUE), m_bCleaned(FALSE) {}

    LONG m_nRef;                                    // changed only by interlocked calls
    int m_nType;                                    // atom type code, set by the atom
    std::map<std::wstring, std::wstring> m_mapString;  // text fields ("filepath", "regpath", ...)
    TraceStatMap m_mapNumber;                       // counts ("filecount", "filesize", ...)
    BOOL m_bCheck;                                  // selected for cleaning
    BOOL m_bCleaned;                                // already handled by a clean
};

// Counted reference to a CTraceData; its only data member is the pointer. The count is
// interlocked: the host copies traces on its thread while the engine's worker adds and drops
// its own references.
class CTraceDataPtr {
public:
    CTraceDataPtr() : m_p(nullptr) {}
    explicit CTraceDataPtr(CTraceData* p) : m_p(p) { AddRef(); }
    CTraceDataPtr(const CTraceDataPtr& other) : m_p(other.m_p) { AddRef(); }
    CTraceDataPtr(CTraceDataPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~CTraceDataPtr() { Release(); }

    CTraceDataPtr& operator=(const CTraceDataPtr& other) {
        if (m_p != other.m_p) {
            CTraceData* old = m_p;
            m_p = other.m_p;
            AddRef();
            Drop(old);
        }
        return *this;
    }
    CTraceDataPtr& operator=(CTraceDataPtr&& other) noexcept {
        if (this != &other) {
            Drop(m_p);
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }

    CTraceData* get() const { return m_p; }
    CTraceData* operator->() const { return m_p; }
    CTraceData& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { Drop(m_p); m_p = nullptr; }

private:
    void AddRef() { if (m_p) ::InterlockedIncrement(&m_p->m_nRef); }
    void Release() { Drop(m_p); }
    static void Drop(CTraceData* p) {
        // virtual: the engine's own destructor frees it
        if (p && ::InterlockedDecrement(&p->m_nRef) == 0) delete p;
    }

    CTraceData* m_p;
};

// One node of the item tree; the host reads these fields directly.
struct TraceNode {
    TraceNode() : m_bGroup(TRUE), m_bRecommend(FALSE) {}
    ~TraceNode() {
        for (auto& child : m_mapChild) delete child.second;
    }
    TraceNode(const TraceNode&) = delete;
    TraceNode& operator=(const TraceNode&) = delete;

    std::wstring m_strName;
    std::wstring m_strTitle;
    std::wstring m_strIconUrl;
    BOOL m_bGroup;
    std::list<std::wstring> m_lstChildName;          // children in document order
    std::map<std::wstring, TraceNode*> m_mapChild;   // owned children
    BOOL m_bRecommend;
    std::wstring m_strTips;
};

// The host's event sink; events arrive on the engine's worker thread.
class ITraceHostCallBack {
public:
    virtual void STDMETHODCALLTYPE OnScanBegin(const std::wstring& itemName) = 0;
    virtual void STDMETHODCALLTYPE OnScanEnd(const std::wstring& itemName, BOOL cancelled) = 0;
    virtual void STDMETHODCALLTYPE OnCleanBegin(const std::wstring& itemName) = 0;
    virtual void STDMETHODCALLTYPE OnCleanEnd(const std::wstring& itemName, BOOL cancelled) = 0;
};

// The engine's public interface. Every method runs on the host's thread.
class ITraceItemMgr : public IUnknown {
public:
    virtual BOOL STDMETHODCALLTYPE LoadRulesFromFile(const wchar_t* path) = 0;            // 3
    virtual BOOL STDMETHODCALLTYPE LoadRules(const char* utf8Xml) = 0;                    // 4
    virtual BOOL STDMETHODCALLTYPE ClearItemStore() = 0;                                  // 5
    virtual BOOL STDMETHODCALLTYPE GetRootNode(TraceNode** out) = 0;                      // 6
    virtual void STDMETHODCALLTYPE SetHostCallBack(ITraceHostCallBack* sink) = 0;         // 7
    virtual void STDMETHODCALLTYPE GetItemNames(std::set<std::wstring>* out) = 0;        // 8
    virtual void STDMETHODCALLTYPE SetStopTimeout(DWORD milliseconds) = 0;                // 9
    virtual void STDMETHODCALLTYPE AddScanItem(const std::wstring& name) = 0;             // 10
    virtual void STDMETHODCALLTYPE ClearScanItems() = 0;                                  // 11
    virtual BOOL STDMETHODCALLTYPE StartScan() = 0;                                       // 12
    virtual BOOL STDMETHODCALLTYPE StartClean() = 0;                                      // 13
    virtual void STDMETHODCALLTYPE Pause() = 0;                                           // 14
    virtual void STDMETHODCALLTYPE Resume() = 0;                                          // 15
    virtual void STDMETHODCALLTYPE Stop(BOOL closeThread) = 0;                            // 16
    virtual BOOL STDMETHODCALLTYPE GetCurrentPath(wchar_t* buffer, UINT chars) = 0;       // 17
    virtual BOOL STDMETHODCALLTYPE IsRulesFileExist(BOOL* exists) = 0;                    // 18
    virtual BOOL STDMETHODCALLTYPE DeleteRulesFile() = 0;                                 // 19
    virtual BOOL STDMETHODCALLTYPE GetItemResult(const std::wstring& name, TraceStatMap* out,
                                                 BOOL scanTotals) = 0;                    // 20
    virtual BOOL STDMETHODCALLTYPE GetTraceData(const std::wstring& name, int index,
                                                CTraceDataPtr* out) = 0;                  // 21
    virtual BOOL STDMETHODCALLTYPE SetTraceDataChecked(const std::wstring& name, int index,
                                                       BOOL checked) = 0;                 // 22
    virtual BOOL STDMETHODCALLTYPE SetItemChecked(const std::wstring& name, BOOL checked) = 0;  // 23
    virtual int STDMETHODCALLTYPE GetItemCheckState(const std::wstring& name) = 0;        // 24
    virtual BOOL STDMETHODCALLTYPE GetItemCleanResult(const std::wstring& name,
                                                      TraceStatMap* out) = 0;             // 25
    virtual BOOL STDMETHODCALLTYPE GetTotalResult(TraceStatMap* out) = 0;                 // 26
    virtual void STDMETHODCALLTYPE SetReportSource(unsigned short source) = 0;            // 27
};

// {6A1C3E52-9B7D-4F0E-8C2A-5D4B7E913F60}
static const IID IID_ITraceItemPresence = {
    0x6A1C3E52, 0x9B7D, 0x4F0E, {0x8C, 0x2A, 0x5D, 0x4B, 0x7E, 0x91, 0x3F, 0x60}};

// Asked of the manager with QueryInterface: whether an item's program is on this machine now,
// as the item's detect places say (a scan judges the same way and marks an absent item's totals
// "absent"). Runs on the host's thread, like ITraceItemMgr, and not while a pass runs.
class ITraceItemPresence : public IUnknown {
public:
    // TRUE with *present set: TRUE when the item has no detect places or one of them is there.
    // FALSE for a name the rules do not have, or while a pass runs.
    virtual BOOL STDMETHODCALLTYPE IsItemPresent(const std::wstring& name, BOOL* present) = 0;  // 3
};

extern "C" HRESULT __stdcall NvGetModule(REFIID riid, void** ppv);
typedef HRESULT(__stdcall* PFN_NvGetModule)(REFIID riid, void** ppv);
