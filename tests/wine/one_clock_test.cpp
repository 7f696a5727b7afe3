// One clock per settings file, in-process under Wine: the first lock of a
// settings file is free and every later one for the same file (through any
// path to it) finds it taken until the first ends; a later start's call
// reaches the running clock and ends with its answer; a start during the
// close waits for the lock and runs; objects made by a clock as
// administrator (access denied, through a seam) still let a start call it.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/OneClock.h"
#include "settings/PathHash.h"
#include "tests/support/wine_test_thread.h"
#include "win32/ErrorReport.h"
#include "win32/FinalPath.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

using check::TestThread;

bool Signalled(HANDLE h, DWORD wait = 0) {
    return h && ::WaitForSingleObject(h, wait) == WAIT_OBJECT_0;
}

// A folder of its own under the temporary folder, removed afterwards.
class OneClockFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH + 1];
        ASSERT_NE(::GetTempPathW(MAX_PATH + 1, tmp), 0u);
        dir_ = fs::path(tmp) / (L"vesper one clock " + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / L"Long folder name");
        ini_ = (dir_ / L"Long folder name" / L"Vesperdial.ini").wstring();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::wstring ini_;
};

TEST(OneClock, TakenOnlyWhileTheFirstRuns) {
    const std::wstring path = L"C:\\Clock test\\Vesperdial.ini";
    {
        OneClock first(path);
        EXPECT_FALSE(first.Taken());
        EXPECT_TRUE(first.CallSignal());
        OneClock second(path);
        EXPECT_TRUE(second.Taken());
        EXPECT_FALSE(second.CallSignal());
        OneClock sameInOtherCase(L"c:\\CLOCK TEST\\vesperdial.ini");
        EXPECT_TRUE(sameInOtherCase.Taken());
        OneClock otherFolder(L"C:\\Clock test 2\\Vesperdial.ini");
        EXPECT_FALSE(otherFolder.Taken());
    }
    OneClock afterwards(path);
    EXPECT_FALSE(afterwards.Taken()) << "the lock goes with the clock that held it";
}

// Every path that leads to one settings file is one lock: another letter
// case, an 8.3 name, a detour through "..", before and after the file
// exists. (Two drive letters for one folder: tests/e2e/settings_links_test.sh,
// with the drive links Wine keeps in its prefix; Wine names a file on a
// drive made by DefineDosDeviceW by that drive, where Windows names the
// volume's own letter for a SUBST drive.)
TEST_F(OneClockFolderTest, EveryPathToOneFileIsOneLock) {
    const std::wstring folder = (dir_ / L"Long folder name").wstring();
    std::vector<std::pair<const char*, std::wstring>> paths = {
        {"upper case", fs::path(ini_).parent_path().wstring() + L"\\VESPERDIAL.INI"},
        {"a detour", folder + L"\\..\\Long folder name\\Vesperdial.ini"},
    };
    wchar_t shortName[MAX_PATH];
    const DWORD n = ::GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    ASSERT_NE(std::wstring(shortName, n), folder) << "no 8.3 name to try";
    paths.push_back({"the folder's 8.3 name", std::wstring(shortName, n) + L"\\Vesperdial.ini"});

    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "the file exists" : "no file yet");
        if (exists) {
            HANDLE h = ::CreateFileW(ini_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            ::CloseHandle(h);
            wchar_t shortFile[MAX_PATH];
            const DWORD m = ::GetShortPathNameW(ini_.c_str(), shortFile, MAX_PATH);
            ASSERT_TRUE(m > 0 && m < MAX_PATH);
            paths.push_back({"the file's 8.3 name", std::wstring(shortFile, m)});
        }
        OneClock first(ini_);
        ASSERT_FALSE(first.Taken());
        for (const auto& [what, path] : paths) {
            SCOPED_TRACE(what);
            EXPECT_EQ(OneClock::LockName(path), OneClock::LockName(ini_));
            OneClock later(path);
            EXPECT_TRUE(later.Taken());
        }
        OneClock other(folder + L"\\Other.ini");
        EXPECT_FALSE(other.Taken());
    }
}

// One file of two names (hard links in two folders): one lock, whichever
// call names the file's ID; and the lock of a file of one name stays the
// same when a save replaces the file by a new one (a new ID), as from
// before the file was there.
TEST_F(OneClockFolderTest, TheLockIsTheFilesWhateverItsNames) {
    const fs::path other = dir_ / L"Other folder";
    fs::create_directories(other);
    const std::wstring link = (other / L"Vesperdial.ini").wstring();
    win::FileIdCalls refused;
    refused.byHandleEx = [](HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) -> BOOL {
        ::SetLastError(ERROR_INVALID_PARAMETER);  // before Windows 8, or the file system's answer
        return FALSE;
    };
    auto write = [](const std::wstring& path, DWORD disposition) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ASSERT_TRUE(::WriteFile(h, "[form]\r\n", 8, &n, nullptr));
        ::CloseHandle(h);
    };

    const std::wstring before = OneClock::LockName(ini_);
    EXPECT_EQ(OneClock::LockName(ini_, refused), before) << "no file yet: its folder's ID either way";
    write(ini_, CREATE_NEW);
    const std::wstring once = OneClock::LockName(ini_);
    EXPECT_EQ(once, before) << "the file made by the first save";
    // A save replaces it: a new file of a new ID under the same name.
    const std::wstring next = ini_ + L".new";
    write(next, CREATE_NEW);
    ASSERT_TRUE(::ReplaceFileW(ini_.c_str(), next.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(OneClock::LockName(ini_), once) << "replaced";
    EXPECT_NE(OneClock::LockName(link), once) << "a file of that name in another folder is another file";

    ASSERT_TRUE(::CreateHardLinkW(link.c_str(), ini_.c_str(), nullptr));
    const std::optional<win::FileIdentity> identity = win::IdentifyFile(link);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->links, 2u);
    const std::wstring linked = OneClock::LockName(ini_);
    EXPECT_EQ(OneClock::LockName(link), linked) << "two names, one file";
    EXPECT_EQ(OneClock::LockName(link, refused), OneClock::LockName(ini_, refused));
    {
        OneClock first(ini_);
        ASSERT_FALSE(first.Taken());
        OneClock throughTheLink(link);
        EXPECT_TRUE(throughTheLink.Taken());
        OneClock refusedCall(link, OneClock::Calls{.files = refused});
        EXPECT_TRUE(refusedCall.Taken()) << "the older call names the same lock";
    }
    // The older call's ID is the newer's on this file system: the same key.
    EXPECT_EQ(win::IdentifyFile(link, refused)->id, identity->id);
    EXPECT_EQ(win::IdentifyFile(link, refused)->volume, identity->volume);
}

TEST_F(OneClockFolderTest, TheFinalNameOfAFileNotThereIsItsFoldersWithItsName) {
    const std::wstring folder = (dir_ / L"Long folder name").wstring();
    const std::wstring finalFolder = win::FinalPathName(folder);
    EXPECT_EQ(finalFolder.rfind(L"\\\\?\\", 0), std::wstring::npos) << "no long-path prefix";
    EXPECT_EQ(win::FinalPathName(folder + L"\\..\\Long folder name\\absent.ini"),
              finalFolder + L"\\absent.ini");
    // Neither file nor folder: the path as given.
    EXPECT_EQ(win::FinalPathName(L"C:\\no such folder\\x.ini"), L"C:\\no such folder\\x.ini");
    EXPECT_EQ(win::FinalPathName(L""), L"");
}

TEST(OneClock, ALaterStartEndsWhenTheRunningClockAnswers) {
    const std::wstring path = L"C:\\Clock call\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    // A start that came while the first was still starting: its call stays
    // set until the first's loop waits for it.
    bool early = false;
    TestThread([&] {
        OneClock start(path);
        early = start.Taken() && start.CallRunningClock(100);
    }).join();
    EXPECT_TRUE(early) << "no answer in time: that start ends";
    EXPECT_FALSE(Signalled(first.CallSignal())) << "its call taken back: no answer to it is left over";
    EXPECT_TRUE(Signalled(first.ShowSignal())) << "the clock shows once it is free";

    for (int i = 0; i < 2; ++i) {
        bool ended = false;
        ULONGLONG took = 0;
        TestThread later([&] {
            OneClock start(path);
            const ULONGLONG t0 = ::GetTickCount64();
            ended = start.Taken() && start.CallRunningClock();
            took = ::GetTickCount64() - t0;
        });
        ASSERT_TRUE(Signalled(first.CallSignal(), 5000)) << i;
        first.Answer();
        later.join();
        EXPECT_TRUE(ended) << i;
        EXPECT_LT(took, OneClock::kCallWait) << "it ended with the answer, not with the wait";
        EXPECT_FALSE(Signalled(first.CallSignal())) << "one call per start";
    }
    // The clock takes a call about when the start's wait runs out: the
    // start ends with that answer either way, and none is left over for
    // the next start (which would end at once, even during a close).
    HANDLE answers = ::OpenSemaphoreW(SYNCHRONIZE, FALSE, (OneClock::LockName(path) + L"-answer").c_str());
    ASSERT_TRUE(answers);
    bool ended = false;
    TestThread late([&] { ended = OneClock(path).CallRunningClock(50); });
    const bool took = Signalled(first.CallSignal(), 5000);
    if (took) first.Answer();  // before or after the start's wait ran out
    late.join();
    EXPECT_TRUE(ended);
    if (!took) {
        EXPECT_TRUE(Signalled(first.ShowSignal())) << "taken back before the clock looked";
    }
    EXPECT_FALSE(Signalled(answers)) << "an answer left over";
    ::CloseHandle(answers);

    // A clock of another settings file hears nothing of them.
    OneClock other(L"C:\\Other\\Vesperdial.ini");
    TestThread([&] { OneClock(path).CallRunningClock(50); }).join();
    EXPECT_FALSE(Signalled(other.CallSignal()));
    EXPECT_FALSE(Signalled(other.ShowSignal()));
    EXPECT_TRUE(Signalled(first.ShowSignal()));
}

// Two later starts at once: two calls, two answers, each start ends with
// one (a single signal for both made one of them wait its whole time).
TEST(OneClock, LaterStartsAtOnceAreEachAnswered) {
    const std::wstring path = L"C:\\Clock two calls\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    HANDLE calls = ::OpenSemaphoreW(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, FALSE,
                                    (OneClock::LockName(path) + L"-call").c_str());
    ASSERT_TRUE(calls);
    // How many calls wait: one more put in tells the count before it, and is
    // taken back at once.
    auto waiting = [&] {
        LONG before = 0;
        if (!::ReleaseSemaphore(calls, 1, &before)) return LONG{-1};
        EXPECT_TRUE(Signalled(calls));
        return before;
    };
    bool ended[2] = {};
    ULONGLONG took[2] = {};
    std::vector<TestThread> starts;
    for (int i = 0; i < 2; ++i)
        starts.emplace_back([&, i] {
            OneClock start(path);
            const ULONGLONG t0 = ::GetTickCount64();
            ended[i] = start.Taken() && start.CallRunningClock();
            took[i] = ::GetTickCount64() - t0;
        });
    // Both calls made before the clock looks.
    for (int n = 0; waiting() < 2 && n < 5000; ++n) ::Sleep(1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Signalled(first.CallSignal(), 5000)) << "call " << i;
        first.Answer();
    }
    for (TestThread& t : starts) t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(ended[i]) << i;
        EXPECT_LT(took[i], OneClock::kCallWait) << i << " waited for nothing";
    }
    EXPECT_FALSE(Signalled(first.CallSignal())) << "no call left";
    EXPECT_FALSE(Signalled(first.ShowSignal()));
    ::CloseHandle(calls);
}

// The running clock has begun to close: it does not answer, and lets the
// lock go once its settings are written. The start waits for the lock and
// runs as a first start; a start after it finds it running.
TEST(OneClock, AStartDuringTheCloseWaitsForTheLockAndRuns) {
    const std::wstring path = L"C:\\Clock closing\\Vesperdial.ini";
    auto first = std::make_unique<OneClock>(path);
    ASSERT_FALSE(first->Taken());
    HANDLE holding = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ends = true, takenAfter = true, ownCallLeft = true, runs = false;
    TestThread start([&] {
        OneClock one(path);
        ends = one.CallRunningClock();
        takenAfter = one.Taken();
        runs = one.CallSignal() != nullptr;
        ownCallLeft = Signalled(one.CallSignal());
        ::SetEvent(holding);
        ::WaitForSingleObject(done, 10000);
    });
    ASSERT_TRUE(Signalled(first->CallSignal(), 5000));
    ::Sleep(300);  // the close writes the settings meanwhile
    first->Leave();
    ASSERT_TRUE(Signalled(holding, 5000));
    EXPECT_FALSE(ends) << "the start runs";
    EXPECT_FALSE(takenAfter);
    EXPECT_TRUE(runs);
    EXPECT_FALSE(ownCallLeft) << "its own call is no call to it";
    {
        OneClock third(path);
        EXPECT_TRUE(third.Taken()) << "the new clock holds the lock";
        EXPECT_TRUE(third.CallRunningClock(100));
    }
    ::SetEvent(done);
    start.join();
    first.reset();
    OneClock afterwards(path);
    EXPECT_FALSE(afterwards.Taken());
    ::CloseHandle(holding);
    ::CloseHandle(done);
}

// Two starts during the close: the closing clock takes one of their calls
// and puts it back; the start that gets the lock runs and answers the other,
// which ends at once instead of waiting its whole time twice.
TEST(OneClock, TwoStartsDuringTheCloseOneRunsAndAnswersTheOther) {
    const std::wstring path = L"C:\\Clock closing twice\\Vesperdial.ini";
    auto first = std::make_unique<OneClock>(path);
    ASSERT_FALSE(first->Taken());
    HANDLE calls = ::OpenSemaphoreW(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, FALSE,
                                    (OneClock::LockName(path) + L"-call").c_str());
    ASSERT_TRUE(calls);
    auto waiting = [&] {
        LONG before = 0;
        if (!::ReleaseSemaphore(calls, 1, &before)) return LONG{-1};
        EXPECT_TRUE(Signalled(calls));
        return before;
    };
    int ran = 0, ended = 0;
    ULONGLONG took[2] = {};
    HANDLE counted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<TestThread> starts;
    for (int i = 0; i < 2; ++i)
        starts.emplace_back([&, i] {
            OneClock start(path);
            const ULONGLONG t0 = ::GetTickCount64();
            if (start.CallRunningClock()) {
                ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(&ended));
            } else {
                // The new clock's loop: the other start's call, answered.
                ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(&ran));
                if (Signalled(start.CallSignal(), 5000)) start.Answer();
                ::WaitForSingleObject(counted, 10000);
            }
            took[i] = ::GetTickCount64() - t0;
        });
    for (int n = 0; waiting() < 2 && n < 5000; ++n) ::Sleep(1);
    // The closing clock's loop takes one call and does not answer it.
    ASSERT_TRUE(Signalled(first->CallSignal()));
    first->PutBackCall();
    first->Leave();
    for (int n = 0; ended + ran < 2 && n < 10000; ++n) ::Sleep(1);
    ::SetEvent(counted);
    for (TestThread& t : starts) t.join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ended, 1);
    for (ULONGLONG t : took)
        EXPECT_LT(t, OneClock::kCallWait) << "a start waited for an answer nobody owed it";
    ::CloseHandle(counted);
    ::CloseHandle(calls);
}

// A clock killed while it held the lock: the next start runs.
TEST(OneClock, ALockLeftByADeadClockIsTaken) {
    const std::wstring path = L"C:\\Clock killed\\Vesperdial.ini";
    OneClock* dead = nullptr;
    TestThread([&] { dead = new OneClock(path); }).join();  // its thread ended holding the lock
    ASSERT_FALSE(dead->Taken());
    {
        OneClock start(path);
        ASSERT_TRUE(start.Taken());
        EXPECT_FALSE(start.CallRunningClock(2000));
        EXPECT_TRUE(start.CallSignal());
    }
    delete dead;
}

// What Windows answers a start without elevation when the running clock was
// started as administrator with objects of default security: access denied
// on every name. The seam makes the creation calls say so; the open calls
// are the system's.
struct DeniedCalls {
    static inline DWORD mutexRights = 0, eventRights = 0, semaphoreRights = 0;
    static inline bool denyOpenMutex = false;
    // Another user's clock: its objects refuse every open.
    static inline bool denyAll = false;
    static HANDLE WINAPI CreateMutex(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    static HANDLE WINAPI CreateEvent(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    static HANDLE WINAPI CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    static HANDLE WINAPI OpenSemaphore(DWORD rights, BOOL inherit, LPCWSTR name) {
        semaphoreRights = rights;
        if (denyAll) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return ::OpenSemaphoreW(rights, inherit, name);
    }
    static HANDLE WINAPI OpenMutex(DWORD rights, BOOL inherit, LPCWSTR name) {
        mutexRights = rights;
        if (denyOpenMutex || denyAll) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return ::OpenMutexW(rights, inherit, name);
    }
    static HANDLE WINAPI OpenEvent(DWORD rights, BOOL inherit, LPCWSTR name) {
        eventRights = rights;
        if (denyAll) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return ::OpenEventW(rights, inherit, name);
    }
    static OneClock::Calls Calls() {
        OneClock::Calls calls;
        calls.createMutex = &CreateMutex;
        calls.createEvent = &CreateEvent;
        calls.openMutex = &OpenMutex;
        calls.openEvent = &OpenEvent;
        calls.createSemaphore = &CreateSemaphore;
        calls.openSemaphore = &OpenSemaphore;
        return calls;
    }
};

TEST(OneClock, AClockWhoseObjectsRefuseThisStartIsStillCalled) {
    const std::wstring path = L"C:\\Clock elevated\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    for (const bool mutexOpens : {true, false}) {
        SCOPED_TRACE(mutexOpens ? "the lock opens for waiting" : "not even that");
        DeniedCalls::denyOpenMutex = !mutexOpens;
        bool taken = false, ended = false;
        TestThread start([&] {
            OneClock one(path, DeniedCalls::Calls());
            taken = one.Taken();
            ended = one.CallRunningClock();
        });
        EXPECT_TRUE(Signalled(first.CallSignal(), 5000)) << "the call came through the opened event";
        first.Answer();
        start.join();
        EXPECT_TRUE(taken) << "access denied on the lock: a clock runs";
        EXPECT_TRUE(ended);
        EXPECT_TRUE(DeniedCalls::eventRights & EVENT_MODIFY_STATE);
        EXPECT_TRUE(DeniedCalls::eventRights & SYNCHRONIZE);
        EXPECT_TRUE(DeniedCalls::semaphoreRights & SEMAPHORE_MODIFY_STATE);
        EXPECT_TRUE(DeniedCalls::semaphoreRights & SYNCHRONIZE);
        EXPECT_TRUE(DeniedCalls::mutexRights & SYNCHRONIZE);
    }
    DeniedCalls::denyOpenMutex = false;
}

// Run as another user in the same session: the running clock's objects,
// which admit its own user only, refuse every open (ERROR_ACCESS_DENIED,
// through the seam). That start is told so in one message box and ends;
// a start refused the lock alone still calls the clock.
TEST(OneClock, AnotherUsersClockIsToldNotCalled) {
    const std::wstring path = L"C:\\Clock other user\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    DeniedCalls::denyAll = true;
    {
        OneClock start(path, DeniedCalls::Calls());
        EXPECT_TRUE(start.Taken());
        EXPECT_TRUE(start.HeldByAnotherUser());
    }
    DeniedCalls::denyAll = false;
    DeniedCalls::denyOpenMutex = true;
    {
        OneClock start(path, DeniedCalls::Calls());
        EXPECT_TRUE(start.Taken());
        EXPECT_FALSE(start.HeldByAnotherUser()) << "the calls open: the same user's clock";
    }
    DeniedCalls::denyOpenMutex = false;
    EXPECT_FALSE(first.HeldByAnotherUser());

    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxHook old = win::SetMessageBoxHook([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    TellClockRunsForAnotherUser();
    win::SetMessageBoxHook(old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"このフォルダのVesperdialは、別のユーザーで既に起動しています。");
    EXPECT_EQ(boxes[0].caption, L"Vesperdial");
    EXPECT_TRUE(boxes[0].type & MB_ICONINFORMATION);
}

TEST(OneClock, ALockThatCannotBeMadeLetsTheClockRun) {
    OneClock::Calls calls;
    calls.createMutex = [](LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR) -> HANDLE {
        ::SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to an object of another kind
        return nullptr;
    };
    OneClock one(L"C:\\Clock unmade\\Vesperdial.ini", calls);
    EXPECT_FALSE(one.Taken());
}

// The security the lock's objects get: waiting and signalling for this
// process's user alone, and a medium label, so that a clock started as
// administrator can be called by the same user's ordinary start.
TEST(OneClock, TheObjectsAdmitTheSameUserToWaitAndSignalOnly) {
    const std::wstring path = L"C:\\Clock security\\Vesperdial.ini";
    OneClock first(path);
    ASSERT_FALSE(first.Taken());
    const std::wstring name = OneClock::LockName(path);

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<BYTE> user(256);
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    ::CloseHandle(token);
    const PSID me = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    enum class Kind { Mutex, Semaphore, Event };
    auto open = [](Kind kind, DWORD rights, const std::wstring& n) {
        switch (kind) {
            case Kind::Mutex:
                return ::OpenMutexW(rights, FALSE, n.c_str());
            case Kind::Semaphore:
                return ::OpenSemaphoreW(rights, FALSE, n.c_str());
            default:
                return ::OpenEventW(rights, FALSE, n.c_str());
        }
    };
    const struct {
        std::wstring name;
        Kind kind;
        DWORD rights;
    } objects[] = {
        {name, Kind::Mutex, SYNCHRONIZE | MUTEX_MODIFY_STATE},
        {name + L"-call", Kind::Semaphore, SYNCHRONIZE | SEMAPHORE_MODIFY_STATE},
        {name + L"-answer", Kind::Semaphore, SYNCHRONIZE | SEMAPHORE_MODIFY_STATE},
        {name + L"-show", Kind::Event, SYNCHRONIZE | EVENT_MODIFY_STATE},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        HANDLE h = open(o.kind, READ_CONTROL | o.rights, o.name);
        if (!h) {
            // The owner may always read the security; without it, at least
            // the rights a start needs are granted.
            h = open(o.kind, o.rights, o.name);
            ASSERT_TRUE(h);
            ::CloseHandle(h);
            continue;
        }
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_EQ(::GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &sd),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(dacl);
        ASSERT_EQ(dacl->AceCount, 1u);
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask, o.rights);
        EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&ace->SidStart), me));
        ::LocalFree(sd);

        PACL sacl = nullptr;
        sd = nullptr;
        if (::GetSecurityInfo(h, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              &sacl, &sd) == ERROR_SUCCESS &&
            sacl && sacl->AceCount > 0) {
            SYSTEM_MANDATORY_LABEL_ACE* label = nullptr;
            ASSERT_TRUE(::GetAce(sacl, 0, reinterpret_cast<void**>(&label)));
            EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
            EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
            const PSID sid = reinterpret_cast<PSID>(&label->SidStart);
            EXPECT_EQ(*::GetSidSubAuthority(sid, 0), static_cast<DWORD>(SECURITY_MANDATORY_MEDIUM_RID));
        } else {
            ADD_FAILURE() << "no integrity label read back";
        }
        if (sd) ::LocalFree(sd);
        ::CloseHandle(h);
    }
}

}  // namespace
}  // namespace vesper
