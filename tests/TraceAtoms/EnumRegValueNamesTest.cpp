// EnumRegValueNamesTest.cpp: the values of a key listed whole by their counted names: a name
// holding a NUL beside the name it begins with, names up to the registry's 16,383 characters,
// the default value; each with its type and data hash.
#include <windows.h>

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "RegistryValue.h"
#include "TraceAtoms/EnumRegValueNames.h"
#include "support/TestSupport.h"

namespace {

TEST(EnumRegValueNamesTest, EveryNameIsListedWholeWithItsDataHash) {
    WyTest::ScratchKey key(L"valuenames");
    const std::vector<std::wstring> names = {
        L"", L"Plain", std::wstring(L"Plain\0Hidden", 12), std::wstring(L"\0", 1),
        std::wstring(260, L'L'), std::wstring(16382, L'M'), std::wstring(16383, L'M'),
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const DWORD data = static_cast<DWORD>(i);
        ASSERT_EQ(ERROR_SUCCESS, WyRegistryValue::Set(key.key(), names[i], REG_DWORD,
                                                     reinterpret_cast<const BYTE*>(&data), 4))
            << i;
    }

    std::list<std::wstring> listed{L"stale"};
    EXPECT_TRUE(EnumRegValueNames(key.key(), &listed));
    EXPECT_EQ(std::multiset<std::wstring>(listed.begin(), listed.end()),
              std::multiset<std::wstring>(names.begin(), names.end()));

    std::vector<RegValueSeen> values;
    EXPECT_TRUE(EnumRegValues(key.key(), &values));
    ASSERT_EQ(names.size(), values.size());
    for (const RegValueSeen& value : values) {
        size_t i = 0;
        while (i < names.size() && names[i] != value.strName) ++i;
        ASSERT_LT(i, names.size());
        const DWORD data = static_cast<DWORD>(i);
        EXPECT_EQ(WyRegistryValue::DataHash(REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4),
                  value.strDataHash)
            << i;
    }
}

// The hash tells values apart by their type as well as their bytes.
TEST(EnumRegValueNamesTest, DataHashesDifferByTypeAndByData) {
    const BYTE one[] = {1, 0, 0, 0}, two[] = {2, 0, 0, 0};
    const std::set<std::wstring> hashes = {
        WyRegistryValue::DataHash(REG_DWORD, one, 4), WyRegistryValue::DataHash(REG_BINARY, one, 4),
        WyRegistryValue::DataHash(REG_DWORD, two, 4), WyRegistryValue::DataHash(REG_DWORD, one, 3),
        WyRegistryValue::DataHash(REG_DWORD, one, 0)};
    EXPECT_EQ(5u, hashes.size());
    EXPECT_EQ(L"4:", WyRegistryValue::DataHash(REG_DWORD, one, 4).substr(0, 2));
    EXPECT_EQ(18u, WyRegistryValue::DataHash(REG_BINARY, two, 4).size());
}

}  // namespace
