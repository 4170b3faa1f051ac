// TraceText.h: conversion of rule texts to UTF-16. Rules arrive as UTF-8; item names, "ext"
// texts and atom types are read in the thread's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

namespace tinyxml2 {
class XMLElement;
}

// FALSE when the text is null, is not valid UTF-8 or no memory can be had; *out is then untouched.
BOOL Utf8ToWide(const char* text, std::wstring* out);
// FALSE when the text is null or no memory can be had; *out is then untouched.
BOOL AnsiToWide(const char* text, std::wstring* out);
// TRUE when the text is null or valid UTF-8.
BOOL IsValidUtf8(const char* text);
// TRUE when every attribute value of the element is valid UTF-8.
BOOL HasValidUtf8Attributes(const tinyxml2::XMLElement* element);
