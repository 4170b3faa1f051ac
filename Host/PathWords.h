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
};
