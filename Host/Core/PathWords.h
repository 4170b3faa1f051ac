// PathWords.h: CPathWords, the folder words of the community formats (winapp2.ini's
// "%LocalAppData%", CleanerML's "$localappdata", "${APPDATA}", "%AppData%" and "~") turned into
// the words of our rules: "<?(folder)NAME>", which the engine resolves with the known-folder
// API on the machine that scans, and for the temporary folder and the user's name the
// environment references "%TEMP%", "%TMP%", "%USERNAME%". Words are compared without regard
// to case, as Windows compares variable names.
#pragma once

#include <string>
#include <vector>

class CPathWords {
public:
    enum class Format { kWinapp2, kCleanerMl };

    // The path in our words, "/" turned into "\". winapp2.ini's "%ProgramFiles%" and
    // "%CommonProgramFiles%" stand for both program folders of a 64-bit system and give two
    // paths. false, with *why naming the word, for a word that has no counterpart here.
    static bool Translate(const std::wstring& path, Format format, std::vector<std::wstring>* out,
                          std::wstring* why);
    // A registry key as both formats write it ("HKCU\Software\Maker"), with its root in the
    // full name the engine's rules use and no trailing "\". false, with *why, for an unknown root
    // or a wildcard (neither format has wildcards in keys).
    static bool RegistryKey(const std::wstring& text, std::wstring* key, std::wstring* why);
};
