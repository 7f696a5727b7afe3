#include "app/OneClock.h"

#include <cstddef>
#include <vector>

#include "settings/PathHash.h"
#include "texts/Texts.h"
#include "win32/ErrorReport.h"
#include "win32/FinalPath.h"

namespace vesper {

namespace {

// The user this process runs as: the same SID with and without elevation.
class ProcessUser {
public:
    ProcessUser() {
        HANDLE opened = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return;
        const win::UniqueKernelHandle token(opened);
        DWORD size = 0;
        ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        bytes_.resize(size);
        if (!size || !::GetTokenInformation(token.get(), TokenUser, bytes_.data(), size, &size))
            bytes_.clear();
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
constexpr DWORD kSemaphoreRights = SYNCHRONIZE | SEMAPHORE_MODIFY_STATE;
constexpr DWORD kMutexRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
// More later starts at once than anyone makes by hand.
constexpr LONG kMaxCalls = 64;

// A named object made, or the existing one opened: `make` with the given
// security (null for the default), `open` with the rights a start needs.
template <typename Make, typename Open>
HANDLE NamedObject(LockSecurity& security, DWORD rights, Make make, Open open) {
    HANDLE h = make(security.Attributes());
    if (h) return h;
    const DWORD error = ::GetLastError();
    // It exists, and its security grants only waiting and signalling (also
    // what a clock started as administrator grants an ordinary start).
    if (error == ERROR_ACCESS_DENIED) return open(rights);
    // A label above this process's own integrity (a start at low
    // integrity) is refused: the default security then.
    return security.Attributes() ? make(nullptr) : nullptr;
}

// Takes one count of a semaphore that is signalled now; false when none.
bool TakeOne(HANDLE semaphore) noexcept {
    return semaphore && ::WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0;
}

// The file's name in its folder, and the folder, of a final path.
bool SplitFolder(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep + 1 == path.size()) return false;
    folder = path.substr(0, sep);
    if (folder.empty() || folder.back() == L':') folder += L'\\';  // a root: "C:\", "\"
    name = path.substr(sep + 1);
    return true;
}

}  // namespace

std::wstring OneClock::LockName(const std::wstring& settingsPath, const win::FileIdCalls& files) {
    // A file of several names (a hard link: Scoop's persisted settings) is
    // written in place, so its ID stays, and it is the one thing its names
    // share.
    if (const std::optional<win::FileIdentity> file = win::IdentifyFile(settingsPath, files);
        file && file->links > 1)
        return ClockInstanceName(SettingsFileKey{file->volume, file->id, {}});
    // A file of one name is replaced at each save by a new file (a new ID
    // under the old name), and at the first start there may be none: its
    // folder, reached through its final path, and its name stay the same.
    const std::wstring final = win::FinalPathName(settingsPath);
    std::wstring folder, name;
    if (SplitFolder(final, folder, name))
        if (const std::optional<win::FileIdentity> dir = win::IdentifyFile(folder, files))
            return ClockInstanceName(SettingsFileKey{dir->volume, dir->id, name});
    // The system names neither: the final path.
    return ClockInstanceName(final);
}

OneClock::OneClock(const std::wstring& settingsPath) : OneClock(settingsPath, Calls{}) {}

OneClock::OneClock(const std::wstring& settingsPath, const Calls& calls) {
    if (settingsPath.empty()) return;
    const std::wstring name = LockName(settingsPath, calls.files);
    const ProcessUser user;
    LockSecurity eventSecurity(user.Sid(), kEventRights), semaphoreSecurity(user.Sid(), kSemaphoreRights),
        mutexSecurity(user.Sid(), kMutexRights);
    // The calls first: whichever start makes them, a call made before the
    // running clock listens stays counted until it does.
    auto semaphore = [&](const std::wstring& n) {
        return NamedObject(
            semaphoreSecurity, kSemaphoreRights,
            [&](SECURITY_ATTRIBUTES* sa) { return calls.createSemaphore(sa, 0, kMaxCalls, n.c_str()); },
            [&](DWORD rights) { return calls.openSemaphore(rights, FALSE, n.c_str()); });
    };
    call_.reset(semaphore(name + L"-call"));
    answer_.reset(semaphore(name + L"-answer"));
    const std::wstring showName = name + L"-show";
    show_.reset(NamedObject(
        eventSecurity, kEventRights,
        [&](SECURITY_ATTRIBUTES* sa) { return calls.createEvent(sa, FALSE, FALSE, showName.c_str()); },
        [&](DWORD rights) { return calls.openEvent(rights, FALSE, showName.c_str()); }));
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
        // clock runs (as administrator, or a clock of ours that made it so),
        // or, when not even that is granted, another user's.
        taken_ = true;
        lock_.reset(calls.openMutex(kMutexRights, FALSE, name.c_str()));
        refused_ = !lock_ && ::GetLastError() == ERROR_ACCESS_DENIED;
    }
}

OneClock::~OneClock() {
    Leave();
}

void OneClock::TakeLock() noexcept {
    held_ = true;
    taken_ = false;
    // One call is this start's own, or another's that this clock's loop
    // answers as any: calls are counted, not named.
    TakeOne(call_.get());
}

bool OneClock::CallRunningClock(DWORD wait) noexcept {
    const bool called = call_ && ::ReleaseSemaphore(call_.get(), 1, nullptr);
    HANDLE waits[2];
    DWORD count = 0;
    if (lock_) waits[count++] = lock_.get();
    if (answer_) waits[count++] = answer_.get();
    if (count == 0) return true;
    // WAIT_OBJECT_0 + i is waits[i]: the lock when there is one.
    auto outcome = [&](DWORD waited) {
        if (lock_ && (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED_0)) {
            // The clock that held it closed, or died (the file is as it
            // left it): this start runs.
            TakeLock();
            return false;
        }
        return true;
    };
    const DWORD waited = ::WaitForMultipleObjects(count, waits, FALSE, wait);
    if (waited != WAIT_TIMEOUT) return outcome(waited);
    // No answer in time: the clock is busy in a menu or a system dialog.
    // The call is taken back, so that no answer to it is left for a later
    // start, and the clock is asked to show once it is free.
    if (!called || TakeOne(call_.get())) {
        if (show_) ::SetEvent(show_.get());
        return true;
    }
    // The clock took the call just now: its answer is on the way.
    return outcome(::WaitForMultipleObjects(count, waits, FALSE, wait));
}

void OneClock::Answer() noexcept {
    if (answer_) ::ReleaseSemaphore(answer_.get(), 1, nullptr);
}

void OneClock::PutBackCall() noexcept {
    if (held_ && call_) ::ReleaseSemaphore(call_.get(), 1, nullptr);
}

void OneClock::Leave() noexcept {
    if (held_) ::ReleaseMutex(lock_.get());
    held_ = false;
    lock_.reset();
    call_.reset();
    answer_.reset();
    show_.reset();
}

void TellClockRunsForAnotherUser() {
    win::ShowMessageBox(WideText(TextId::ClockRunsForAnotherUser), MB_OK | MB_ICONINFORMATION,
                        WideText(TextId::ApplicationTitle));
}

}  // namespace vesper
