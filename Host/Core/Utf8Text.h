// Utf8Text.h: UTF-16, the host's text, to and from UTF-8, the text of its files, its JSON and
// SQLite's file names.
#pragma once

#include <string>

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
