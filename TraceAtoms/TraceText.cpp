// TraceText.cpp: conversion of rule texts to UTF-16.
#include "TraceAtoms/TraceText.h"

#include <tinyxml2.h>

#include <new>

BOOL Utf8ToWide(const char* text, std::wstring* out) {
    const UINT codePage = CP_UTF8;
    const DWORD flags = MB_ERR_INVALID_CHARS;
    if (!text || !out) return FALSE;
    if (!*text) {
        out->clear();
        return TRUE;
    }
    int chars = ::MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
    if (chars <= 0) return FALSE;
    try {
        std::wstring wide(static_cast<size_t>(chars), L'\0');
        if (::MultiByteToWideChar(codePage, flags, text, -1, &wide[0], chars) != chars)
            return FALSE;
        wide.resize(static_cast<size_t>(chars) - 1);  // drop the terminator counted above
        out->swap(wide);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL IsValidUtf8(const char* text) {
    if (!text || !*text) return TRUE;
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0) > 0;
}

BOOL HasValidUtf8Attributes(const tinyxml2::XMLElement* element) {
    if (!element) return TRUE;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (!IsValidUtf8(a->Value())) return FALSE;
    }
    return TRUE;
}
