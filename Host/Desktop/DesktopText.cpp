// DesktopText.cpp: WyDesktopText.
#include "DesktopText.h"

#include <vector>

#include "TraceFormat.h"

namespace WyDesktopText {

std::wstring Load(UINT id) {
    const wchar_t* text = nullptr;
    // With a zero length the call hands out a pointer into the resource itself.
    const int length =
        ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

std::wstring Format(UINT id, std::initializer_list<std::wstring> args) {
    const std::wstring pattern = Load(id);
    const std::vector<std::wstring> values(args);
    std::wstring out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        if (pattern[i] == L'%' && next >= L'1' && next <= L'9') {
            const size_t index = static_cast<size_t>(next - L'1');
            if (index < values.size()) out += values[index];
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::wstring Sentence(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(&text[0], 1);
    return text;
}

std::wstring CountsInWords(unsigned long long files, unsigned long long bytes,
                           unsigned long long registry, unsigned long long others) {
    std::wstring text;
    auto add = [&text](const std::wstring& part) { text += (text.empty() ? L"" : L", ") + part; };
    if (files)
        add(WyTraceFormat::Plural(files, L"file", L"files") + L", " +
            WyTraceFormat::HumanSize(bytes));
    if (registry) add(WyTraceFormat::Plural(registry, L"registry value", L"registry values"));
    if (others) add(WyTraceFormat::Plural(others, L"other trace", L"other traces"));
    return text.empty() ? std::wstring(L"nothing") : text;
}

}  // namespace WyDesktopText
