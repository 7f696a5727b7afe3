#include "mainwindow/OneClock.h"

#include <cstddef>
#include <vector>

#include "settings/PathHash.h"
#include "win32/FinalPath.h"

namespace vesper {

namespace {

// The user this process runs as: the same SID with and without elevation.
class ProcessUser {
public:
    ProcessUser() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        bytes_.resize(size);
        if (!size || !::GetTokenInformation(token, TokenUser, bytes_.data(), size, &size)) bytes_.clear();
        ::CloseHandle(token);
    }
    // Null when the token could not be read.
    PSID Sid() const noexcept {
        return bytes_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(bytes_.data())->User.Sid;
    }

private:
    std::vector<std::byte> bytes_;
};

// Security for the lock's objects: the user of this process may wait on
// them and signal them (`rights`), with or without elevation, which both run
// under the same user's SID; nobody else may. The medium integrity label
// lets an ordinary start signal the objects of a clock started as
// administrator, whose default label would be high and refuse it
// ("no write up"). Without the user's SID the objects get the default
// security, as before.
class LockSecurity {
public:
    LockSecurity(PSID user, DWORD rights) {
        if (!user) return;
        SID_IDENTIFIER_AUTHORITY labels = SECURITY_MANDATORY_LABEL_AUTHORITY;
        if (!::AllocateAndInitializeSid(&labels, 1, SECURITY_MANDATORY_MEDIUM_RID, 0, 0, 0, 0, 0, 0, 0,
                                        &medium_))
            return;
        dacl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user));
        sacl_.resize(sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) + ::GetLengthSid(medium_));
        auto* dacl = reinterpret_cast<ACL*>(dacl_.data());
        auto* sacl = reinterpret_cast<ACL*>(sacl_.data());
        if (!::InitializeAcl(dacl, static_cast<DWORD>(dacl_.size()), ACL_REVISION) ||
            !::AddAccessAllowedAce(dacl, ACL_REVISION, rights, user) ||
            !::InitializeAcl(sacl, static_cast<DWORD>(sacl_.size()), ACL_REVISION) ||
            !::AddMandatoryAce(sacl, ACL_REVISION, 0, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, medium_) ||
            !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&descriptor_, TRUE, dacl, FALSE) ||
            !::SetSecurityDescriptorSacl(&descriptor_, TRUE, sacl, FALSE))
            return;
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
        ready_ = true;
    }
    ~LockSecurity() {
        if (medium_) ::FreeSid(medium_);
    }
    LockSecurity(const LockSecurity&) = delete;
    LockSecurity& operator=(const LockSecurity&) = delete;

    // Null for the default security.
    SECURITY_ATTRIBUTES* Attributes() noexcept { return ready_ ? &attributes_ : nullptr; }

private:
    PSID medium_ = nullptr;
    std::vector<std::byte> dacl_, sacl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ready_ = false;
};

constexpr DWORD kEventRights = SYNCHRONIZE | EVENT_MODIFY_STATE;
constexpr DWORD kMutexRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// An auto-reset event of this name: made, or the existing one opened.
HANDLE NamedEvent(const OneClock::Calls& calls, LockSecurity& security, const std::wstring& name) {
    HANDLE h = calls.createEvent(security.Attributes(), FALSE, FALSE, name.c_str());
    if (h) return h;
    const DWORD error = ::GetLastError();
    // It exists, and its security grants only waiting and signalling (also
    // what a clock started as administrator grants an ordinary start).
    if (error == ERROR_ACCESS_DENIED) return calls.openEvent(kEventRights, FALSE, name.c_str());
    // A label above this process's own integrity (a start at low
    // integrity) is refused: the default security then.
    return security.Attributes() ? calls.createEvent(nullptr, FALSE, FALSE, name.c_str()) : nullptr;
}

}  // namespace

OneClock::OneClock(const std::wstring& settingsPath) : OneClock(settingsPath, Calls{}) {}

OneClock::OneClock(const std::wstring& settingsPath, const Calls& calls) {
    if (settingsPath.empty()) return;
    const std::wstring name = ClockInstanceName(win::FinalPathName(settingsPath));
    const ProcessUser user;
    LockSecurity eventSecurity(user.Sid(), kEventRights), mutexSecurity(user.Sid(), kMutexRights);
    // The events first: whichever start makes them, a call made before the
    // running clock listens stays set until it does.
    call_.reset(NamedEvent(calls, eventSecurity, name + L"-show"));
    answer_.reset(NamedEvent(calls, eventSecurity, name + L"-shown"));
    ::SetLastError(ERROR_SUCCESS);
    HANDLE lock = calls.createMutex(mutexSecurity.Attributes(), TRUE, name.c_str());
    DWORD error = ::GetLastError();
    if (!lock && error != ERROR_ACCESS_DENIED && mutexSecurity.Attributes()) {
        ::SetLastError(ERROR_SUCCESS);
        lock = calls.createMutex(nullptr, TRUE, name.c_str());
        error = ::GetLastError();
    }
    if (lock) {
        lock_.reset(lock);
        held_ = error != ERROR_ALREADY_EXISTS;
        taken_ = !held_;
    } else if (error == ERROR_ACCESS_DENIED) {
        // It exists and grants this start no more than waiting for it: a
        // clock runs (as administrator, or a clock of ours that made it so).
        taken_ = true;
        lock_.reset(calls.openMutex(kMutexRights, FALSE, name.c_str()));
    }
}

OneClock::~OneClock() {
    Leave();
}

bool OneClock::CallRunningClock(DWORD wait) noexcept {
    // An answer left from an earlier start is no answer to this one.
    if (answer_) ::ResetEvent(answer_.get());
    if (call_) ::SetEvent(call_.get());
    HANDLE waits[2];
    DWORD count = 0;
    if (lock_) waits[count++] = lock_.get();
    if (answer_) waits[count++] = answer_.get();
    if (!lock_ || count == 0) {
        if (count) ::WaitForSingleObject(answer_.get(), wait);
        return true;
    }
    switch (::WaitForMultipleObjects(count, waits, FALSE, wait)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED_0:  // the clock that held it died; the file is as it left it
            held_ = true;
            taken_ = false;
            // The call was this start's own: nobody is left to answer it.
            if (call_) ::ResetEvent(call_.get());
            return false;
        default:
            return true;
    }
}

void OneClock::Answer() noexcept {
    if (answer_) ::SetEvent(answer_.get());
}

void OneClock::Leave() noexcept {
    if (held_) ::ReleaseMutex(lock_.get());
    held_ = false;
    lock_.reset();
    call_.reset();
    answer_.reset();
}

}  // namespace vesper
