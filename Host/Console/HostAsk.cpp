// HostAsk.cpp: WyHostAsk.
#include "HostAsk.h"

#include <windows.h>

#include "HostOutput.h"

namespace WyHostAsk {

namespace {

const DWORD kLongestAnswer = 63;

bool InputIsConsole() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}

// One line of the user's answer from stdin; empty at end of input.
std::wstring ReadAnswer() {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD done = 0;
    if (InputIsConsole()) {
        wchar_t buffer[kLongestAnswer + 1] = {};
        if (!::ReadConsoleW(in, buffer, kLongestAnswer, &done, nullptr)) return std::wstring();
        return std::wstring(buffer, done);
    }
    std::string line;
    char c = 0;
    while (line.size() <= kLongestAnswer && ::ReadFile(in, &c, 1, &done, nullptr) && done == 1 &&
           c != '\n')
        line.push_back(c);
    return FromUtf8(line);
}

}  // namespace

bool AskYes(const std::wstring& question) {
    CHostOutput::Err().Write(question + L" [y/N] ");
    std::wstring answer = ReadAnswer();
    // A piped answer is not echoed: end the prompt's line ourselves.
    if (!InputIsConsole()) CHostOutput::Err().Write(L"\n");
    while (!answer.empty() && (answer.back() == L'\r' || answer.back() == L'\n' ||
                               answer.back() == L' '))
        answer.pop_back();
    return answer == L"y" || answer == L"Y" || answer == L"yes" || answer == L"YES";
}

}  // namespace WyHostAsk
