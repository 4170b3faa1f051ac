// RunLock.cpp: CRunLock.
#include "RunLock.h"

#include <sddl.h>

#include <vector>

namespace {

const wchar_t kMutexPrefix[] = L"Local\\WyTraceClear.Run.";
const wchar_t kCleanMarkSuffix[] = L".clean";

std::wstring UserSidText() {
    UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::wstring();
    DWORD bytes = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &bytes);
    std::vector<BYTE> buffer(bytes ? bytes : 1);
    wchar_t* text = nullptr;
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), bytes, &bytes) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::wstring();
    std::wstring sid = text;
    ::LocalFree(text);
    return sid;
}

// Open to the user alone (and the system): another user's program cannot take or hold it.
class CUserOnly {
public:
    explicit CUserOnly(const std::wstring& sid) {
        const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
        m_attributes.nLength = sizeof(m_attributes);
        m_attributes.bInheritHandle = FALSE;
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &m_attributes.lpSecurityDescriptor, nullptr);
    }
    ~CUserOnly() { ::LocalFree(m_attributes.lpSecurityDescriptor); }
    SECURITY_ATTRIBUTES* get() { return m_attributes.lpSecurityDescriptor ? &m_attributes : nullptr; }

private:
    SECURITY_ATTRIBUTES m_attributes = {};
};

}  // namespace

CRunLock::~CRunLock() {
    m_cleanMark.reset();
    if (m_bOwned) ::ReleaseMutex(m_mutex.get());
}

std::wstring CRunLock::MutexName() {
    const std::wstring sid = UserSidText();
    return sid.empty() ? sid : kMutexPrefix + sid;
}

std::wstring CRunLock::Holder() {
    const std::wstring name = MutexName() + kCleanMarkSuffix;
    UniqueHandle mark(::OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    return mark ? L"another clean is running" : L"another scan is running";
}

CRunLock::Result CRunLock::Take(Pass pass, bool wait, HANDLE stop,
                                const std::function<void(const std::wstring&)>& say) {
    const std::wstring name = MutexName();
    if (name.empty()) {
        m_dwError = ::GetLastError();
        return Result::kFailed;
    }
    CUserOnly security(name.substr(wcslen(kMutexPrefix)));
    m_mutex.reset(::CreateMutexW(security.get(), FALSE, name.c_str()));
    if (!m_mutex) {
        m_dwError = ::GetLastError();
        return Result::kFailed;
    }
    DWORD got = ::WaitForSingleObject(m_mutex.get(), 0);
    if (got == WAIT_TIMEOUT) {
        if (!wait) return Result::kBusy;
        say(Holder() + L"; waiting");
        HANDLE handles[] = {m_mutex.get(), stop};
        got = ::WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, INFINITE);
        if (got == WAIT_OBJECT_0 + 1) return Result::kStopped;
    }
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
        m_dwError = ::GetLastError();
        return Result::kFailed;
    }
    m_bOwned = true;
    if (pass == Pass::kClean)
        m_cleanMark.reset(::CreateEventW(security.get(), TRUE, FALSE, (name + kCleanMarkSuffix).c_str()));
    return Result::kTaken;
}
