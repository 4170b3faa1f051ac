// HostAsk.h: asking the user before a command changes anything.
#pragma once

#include <string>

namespace WyHostAsk {

// Writes "question [y/N] " to stderr and reads one line from stdin (console or pipe): true for
// "y" or "yes" (either all small or all capital), false for anything else or no input.
bool AskYes(const std::wstring& question);

}  // namespace WyHostAsk
