// TraceText.h: conversion of rule texts to UTF-16, and the split of "|" lists. Rules arrive as
// UTF-8, and every text of them (names, types, attributes, element texts) is read as UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace tinyxml2 {
class XMLElement;
}

// FALSE when the text is null, is not valid UTF-8 or no memory can be had; *out is then untouched.
BOOL Utf8ToWide(const char* text, std::wstring* out);
// TRUE when the text is null or valid UTF-8.
BOOL IsValidUtf8(const char* text);
// TRUE when every attribute value of the element is valid UTF-8.
BOOL HasValidUtf8Attributes(const tinyxml2::XMLElement* element);

// Calls use(name) for each name of a "|"-separated list, in order; runs of "|" give no empty
// names.
template <typename Use>
void ForEachListName(const std::wstring& list, Use use) {
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(L'|', start);
        if (end == std::wstring::npos) end = list.size();
        if (end > start) use(list.substr(start, end - start));
        start = end + 1;
    }
}
