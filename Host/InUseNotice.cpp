// InUseNotice.cpp: WyInUse.
#include "InUseNotice.h"

#include "HostOutput.h"
#include "TraceFormat.h"
#include "WyTraceVocabulary.h"

namespace WyInUse {

unsigned long long Count(const ItemResult& item) {
    return WyTraceFormat::Get(item.totals, TraceField::kInUse);
}

bool Any(const std::vector<ItemResult>& items) {
    for (const ItemResult& item : items)
        if (Count(item)) return true;
    return false;
}

std::wstring Line(const ItemResult& item) {
    const std::wstring title = item.node->m_strTitle.empty() ? item.node->m_strName : item.node->m_strTitle;
    return title + L": in use by another program (close it to clean)";
}

void Print(const std::vector<ItemResult>& items) {
    for (const ItemResult& item : items)
        if (Count(item)) CHostOutput::Out().Line(Line(item));
}

}  // namespace WyInUse
