// EnumRegValueNames.cpp: listing a key's values (see EnumRegValueNames.h).
#include "TraceAtoms/EnumRegValueNames.h"

#include "RegistryValue.h"

namespace {

// Calls take(lister) for each value of key, in the registry's order.
template <typename Take>
void ForEachValue(HKEY key, Take take) {
    WyRegistryValue::CValueLister lister(key);
    for (DWORD index = 0; lister.Read(index) == ERROR_SUCCESS; ++index) take(lister);
}

}  // namespace

BOOL EnumRegValueNames(HKEY key, std::list<std::wstring>* names) {
    names->clear();
    ForEachValue(key, [names](const WyRegistryValue::CValueLister& value) {
        names->emplace_back(value.Name(), value.NameChars());
    });
    return TRUE;
}

BOOL EnumRegValues(HKEY key, std::vector<RegValueSeen>* values) {
    values->clear();
    ForEachValue(key, [values](const WyRegistryValue::CValueLister& value) {
        values->push_back({std::wstring(value.Name(), value.NameChars()),
                           WyRegistryValue::DataHash(value.Type(), value.Data(),
                                                     value.DataBytes())});
    });
    return TRUE;
}
