// ReportPreview.cpp: decoding the reports the engine offered (see ReportPreview.h). Each line of
// the file: "report N verdict=TEXT header=HEX block1=HEX block2=HEX".
#include "ReportPreview.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "FinalPath.h"
#include "HostOutput.h"

namespace {

typedef std::vector<unsigned char> Bytes;

const wchar_t kPreviewVariable[] = L"WYTRACE_REPORT_PREVIEW";

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads big-endian fields in order; a field past the end reads as 0 and marks the block short.
class BlockReader {
public:
    explicit BlockReader(const Bytes& bytes) : m_bytes(bytes), m_at(0) {}
    unsigned long long Number(size_t width) {
        unsigned long long value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | Byte();
        return value;
    }
    std::string Text() {
        size_t length = static_cast<size_t>(Number(2));
        std::string text;
        for (size_t i = 0; i + 1 < length; ++i) text += static_cast<char>(Byte());
        if (length) Byte();  // the zero
        return text;
    }

private:
    unsigned char Byte() { return m_at < m_bytes.size() ? m_bytes[m_at++] : 0; }
    const Bytes& m_bytes;
    size_t m_at;
};

unsigned LittleEndian(const Bytes& bytes, size_t at, size_t width) {
    unsigned value = 0;
    for (size_t i = width; i > 0; --i)
        value = (value << 8) | (at + i - 1 < bytes.size() ? bytes[at + i - 1] : 0);
    return value;
}

std::wstring Wide(const std::string& text) { return FromUtf8(text); }
std::wstring N(unsigned long long value) { return std::to_wstring(value); }

std::wstring Version(unsigned long long packed) {
    return N((packed >> 48) & 0xFFFF) + L"." + N((packed >> 32) & 0xFFFF) + L"." +
           N((packed >> 16) & 0xFFFF) + L"." + N(packed & 0xFFFF);
}

std::wstring Machine(const Bytes& block) {
    if (block.empty()) return L"(none gathered)";
    BlockReader r(block);
    std::wstring id = Wide(r.Text());
    std::wstring text = L"installation " + id;
    text += L", client version " + Version(r.Number(8));
    text += L", supply id " + N(r.Number(4));
    text += L", account " + N(r.Number(8));
    unsigned long long major = r.Number(2), minor = r.Number(2), build = r.Number(2);
    text += L", Windows " + N(major) + L"." + N(minor) + L"." + N(build);
    text += L" sp" + N(r.Number(2));
    text += L", architecture " + N(r.Number(2));
    wchar_t language[16];
    swprintf(language, 16, L"0x%04llx", r.Number(2));
    text += L", language ";
    text += language;
    text += L", IE " + Version(r.Number(8));
    text += L", private bytes " + N(r.Number(8));
    text += L", product " + N(r.Number(8));
    text += L", machine " + Wide(r.Text());
    return text;
}

std::wstring StatisticsRow(const Bytes& block) {
    BlockReader r(block);
    std::wstring text = L"source " + N(r.Number(2));
    unsigned long long mode = r.Number(2), kind = r.Number(2);
    text += mode == 1 ? L", scan" : mode == 2 ? L", clean" : L", mode " + N(mode);
    text += kind == 1 ? L", group" : kind == 2 ? L", item" : L", kind " + N(kind);
    text += L" \"" + Wide(r.Text()) + L"\"";
    text += L" (\"" + Wide(r.Text()) + L"\")";
    text += L", recommend " + N(r.Number(2));
    text += L", total " + N(r.Number(8));
    text += L", files " + N(r.Number(8));
    text += L", registry values " + N(r.Number(8));
    text += L", other traces " + N(r.Number(8));
    text += L", bytes " + N(r.Number(8));
    return text;
}

std::wstring TimingRow(const Bytes& block) {
    BlockReader r(block);
    unsigned long long kind = r.Number(4), start = r.Number(4), end = r.Number(4);
    std::wstring text = kind == 402 ? L"scan" : kind == 403 ? L"clean" : L"run " + N(kind);
    text += L", " + N(static_cast<unsigned>(end - start)) + L" ms";
    text += L", traces " + N(r.Number(4));
    text += L", bytes " + N(r.Number(8));
    return text;
}

std::string Field(const std::string& line, const std::string& name) {
    size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return std::string();
    at += name.size() + 2;
    size_t end = line.find(" ", at);
    // The verdict holds spaces: it runs up to the next field.
    if (name == "verdict") end = line.find(" header=", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void PrintOne(CHostOutput& out, const std::string& line) {
    Bytes header = FromHex(Field(line, "header"));
    Bytes row = FromHex(Field(line, "block2"));
    unsigned number = LittleEndian(header, 6, 2);
    std::string verdict = Field(line, "verdict");
    std::wstring status = verdict == "would be sent" ? L"would be sent"
                                                      : L"not sent (" + Wide(verdict) + L")";
    out.Line(L"  report " + N(number) + L": " + status);
    out.Line(L"    header: magic " + N(LittleEndian(header, 0, 4)) + L", version " +
             N(LittleEndian(header, 4, 2)) + L", number " + N(number));
    out.Line(L"    machine: " + Machine(FromHex(Field(line, "block1"))));
    out.Line(L"    " + std::wstring(number == 5327 ? L"timing: " + TimingRow(row)
                                                    : L"row: " + StatisticsRow(row)));
}

}  // namespace

CReportPreview::~CReportPreview() {
    // Through one checked handle: a link put in its place goes neither itself nor its target.
    if (!m_strFile.empty()) WyFinalPath::DeleteFileItself(m_strFile);
}

bool CReportPreview::Start() {
    wchar_t folder[MAX_PATH + 1] = {}, file[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"wyr", 0, file))
        return false;
    m_strFile = file;
    return SetEnvironmentVariableW(kPreviewVariable, file) != FALSE;
}

void CReportPreview::Print(CHostOutput& out) const {
    std::ifstream in(m_strFile.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 7, "report ") == 0) lines.push_back(line);
    }
    out.Line(L"");
    out.Line(L"Usage reports offered: " + N(lines.size()) + L" (this run sent none)");
    for (const std::string& line : lines) PrintOne(out, line);
}
