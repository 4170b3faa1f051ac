// TraceItemMgr.h: CTraceItemMgr, the trace manager behind ITraceItemMgr. It owns the item tree
// and the items' atoms, runs scans and cleans on its worker thread, keeps the results, and is
// the ITraceMgrCallBack through which atoms report.
//
// The implementation is split by concern: TraceItemMgr.cpp (lifetime, QueryInterface, the
// worker), TraceItemMgrRules.cpp (rules document and item tree), TraceItemMgrEngine.cpp (scan
// and clean passes, the atoms' callback), TraceItemMgrResults.cpp (results and statistics).
#pragma once

#include <windows.h>

#include <list>
#include <map>
#include <set>
#include <string>

#include "IWyRegisterModule.h"
#include "TraceAtoms/ITraceMgrCallBack.h"
#include "TraceMgr/BThread.h"
#include "TraceMgr/TraceItemStore.h"
#include "WyTraceClear.h"

namespace tinyxml2 {
class XMLElement;
}
class TraceItemAtoms;
struct DataReportRow;
struct RunTimingRecord;

class CTraceItemMgr : public ITraceMgrCallBack,
                      public ITraceItemMgr,
                      public ITraceItemPresence,
                      public CBThread {
public:
    // What the worker runs; also the data report's mode of a pass's rows.
    enum class PassMode { kNone = 0, kScan = 1, kClean = 2 };

    CTraceItemMgr();
    ~CTraceItemMgr() override;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITraceItemMgr
    BOOL STDMETHODCALLTYPE LoadRulesFromFile(const wchar_t* path) override;
    BOOL STDMETHODCALLTYPE LoadRules(const char* utf8Xml) override;
    BOOL STDMETHODCALLTYPE ClearItemStore() override;
    BOOL STDMETHODCALLTYPE GetRootNode(TraceNode** out) override;
    void STDMETHODCALLTYPE SetHostCallBack(ITraceHostCallBack* sink) override;
    void STDMETHODCALLTYPE GetItemNames(std::set<std::wstring>* out) override;
    void STDMETHODCALLTYPE SetStopTimeout(DWORD milliseconds) override;
    void STDMETHODCALLTYPE AddScanItem(const std::wstring& name) override;
    void STDMETHODCALLTYPE ClearScanItems() override;
    BOOL STDMETHODCALLTYPE StartScan() override;
    BOOL STDMETHODCALLTYPE StartClean() override;
    void STDMETHODCALLTYPE Pause() override;
    void STDMETHODCALLTYPE Resume() override;
    void STDMETHODCALLTYPE Stop(BOOL closeThread) override;
    BOOL STDMETHODCALLTYPE GetCurrentPath(wchar_t* buffer, UINT chars) override;
    BOOL STDMETHODCALLTYPE IsRulesFileExist(BOOL* exists) override;
    BOOL STDMETHODCALLTYPE DeleteRulesFile() override;
    BOOL STDMETHODCALLTYPE GetItemResult(const std::wstring& name, TraceStatMap* out,
                                         BOOL scanTotals) override;
    BOOL STDMETHODCALLTYPE GetTraceData(const std::wstring& name, int index,
                                        CTraceDataPtr* out) override;
    BOOL STDMETHODCALLTYPE SetTraceDataChecked(const std::wstring& name, int index,
                                               BOOL checked) override;
    BOOL STDMETHODCALLTYPE SetItemChecked(const std::wstring& name, BOOL checked) override;
    int STDMETHODCALLTYPE GetItemCheckState(const std::wstring& name) override;
    BOOL STDMETHODCALLTYPE GetItemCleanResult(const std::wstring& name,
                                              TraceStatMap* out) override;
    BOOL STDMETHODCALLTYPE GetTotalResult(TraceStatMap* out) override;
    void STDMETHODCALLTYPE SetReportSource(unsigned short source) override;

    // ITraceItemPresence
    BOOL STDMETHODCALLTYPE IsItemPresent(const std::wstring& name, BOOL* present) override;

    // ITraceMgrCallBack
    void STDMETHODCALLTYPE WaitIfPaused() override;
    BOOL STDMETHODCALLTYPE IsStopped() override;
    BOOL STDMETHODCALLTYPE AddTraceData(const std::wstring& itemName,
                                        const CTraceDataPtr& trace) override;
    void STDMETHODCALLTYPE OnCleanTraceData(const CTraceDataPtr& trace) override;
    void STDMETHODCALLTYPE SetItemCleanResult(const std::wstring& itemName,
                                              const TraceStatMap& totals) override;
    BOOL STDMETHODCALLTYPE CanNotify(const std::wstring& itemName) override;
    BOOL STDMETHODCALLTYPE KeepsTraceBatches() override { return TRUE; }
    BOOL STDMETHODCALLTYPE AddTraceBatch(const std::wstring& itemName,
                                         const std::shared_ptr<CFileTraceBatch>& batch) override;
    void STDMETHODCALLTYPE AppendBatchTraces(const std::wstring& itemName, const void* owner,
                                             std::vector<CTraceDataPtr>* out) override;
    void STDMETHODCALLTYPE OnOutOfMemory() override;
    void STDMETHODCALLTYPE AddItemCount(const std::wstring& itemName, const wchar_t* statistic,
                                        unsigned long long count) override;

    // CBThread
    unsigned ThreadMemberFunc() override;
    void Stop() override;

    ITraceItemMgr* AsHostInterface() { return this; }
    ITraceMgrCallBack* AsCallBack() { return this; }

    // Managers alive in this module; lets tests see that a refused NvGetModule leaves none.
    static LONG LiveCount();

private:
    // Rules (TraceItemMgrRules.cpp)
    BOOL ParseRules(const char* text);
    BOOL ParseNodes(const tinyxml2::XMLElement* element, TraceNode& parent);
    BOOL GetRulesFilePath(std::wstring& out);

    // Passes (TraceItemMgrEngine.cpp)
    void ScanImp();
    void PrepareClean();
    void CleanImp();
    bool IsPassRunning() const { return m_bScanning || m_bCleaning; }
    // Stops a pass still running and waits for it, before a new one sets its mode and flags.
    void EndPreviousPass();
    // Runs a pass's body; one that throws ends the pass as a stopped one would.
    template <typename Body>
    void RunPassBody(Body&& body);
    // The host's begin and end events around each item of the work list, running each known
    // item's atoms in between.
    void RunWorkList(PassMode mode);
    void ScanItem(const std::wstring& name, TraceItemAtoms& item);
    void CleanItem(const std::wstring& name, TraceItemAtoms& item);
    void SendBegin(PassMode mode, const std::wstring& name);
    void SendEnd(PassMode mode, const std::wstring& name);
    // Empties every item's traces in the store and in the item's atoms alike: a clean must find
    // in the atoms only the traces the host can see and select.
    void ResetTraces();
    // The atoms' half of that, wherever the store drops traces; only the worker, or no pass.
    void DropAtomTraces();
    // Runs keep (which puts found traces in the store); one that runs out of memory stops the
    // pass.
    template <typename Keep>
    BOOL KeepFound(Keep&& keep);

    // Results (TraceItemMgrResults.cpp)
    BOOL CopyCurrentPath(wchar_t* buffer, UINT chars);
    void ReportStatistics(PassMode mode);
    // Count and size of a timing record over per-item totals (adds missing names with 0).
    static void SumRunTotals(std::map<std::wstring, TraceStatMap>& totals,
                             RunTimingRecord* record);
    void SumScanTotals(RunTimingRecord* record);
    bool MakeItemRow(const TraceNode& node, DataReportRow* row);
    void ReportGroupItems(const TraceNode& group, DataReportRow* groupRow);

    std::map<std::wstring, TraceItemAtoms*> m_mapItemAtoms;  // owned, by item name
    TraceNode m_root;                                         // "root", a group
    TraceItemStore m_store;
    ITraceHostCallBack* m_pHostCallBack;                      // not owned, may be null
    std::list<std::wstring> m_lstWork;                        // items to scan or clean
    volatile PassMode m_nMode;
    volatile bool m_bScanning;
    volatile BOOL m_bPaused;
    volatile BOOL m_bCancel;
    TraceItemAtoms* volatile m_pCurItem;                      // item running now, not owned
    LONG m_nRef;                                              // changed by interlocked calls
    std::map<std::wstring, TraceStatMap> m_mapCleanStat;      // guarded by m_csCleanStat
    CRITICAL_SECTION m_csCleanStat;
    std::map<std::wstring, DWORD> m_mapNotifyTick;            // worker only
    IWyRegisterModule* m_pRegister;                           // one reference owned
    std::set<std::wstring> m_setItemName;
    // A clean was started and has not finished; with m_bScanning it freezes m_lstWork.
    volatile bool m_bCleaning = false;
    // The pass ran out of memory: it stops as if the host had stopped it.
    volatile bool m_bOutOfMemory = false;
};
