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

#include "mainwindow/OneClock.h"
#include "settings/PathHash.h"
#include "tests/support/wine_test_thread.h"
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
            EXPECT_EQ(ClockInstanceName(win::FinalPathName(path)),
                      ClockInstanceName(win::FinalPathName(ini_)));
            OneClock later(path);
            EXPECT_TRUE(later.Taken());
        }
        OneClock other(folder + L"\\Other.ini");
        EXPECT_FALSE(other.Taken());
    }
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
    EXPECT_TRUE(early) << "no answer in time: that start ends, its call kept";
    EXPECT_TRUE(Signalled(first.CallSignal()));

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
    // An answer no start took is no answer to the next one, which waits.
    first.Answer();
    bool ended = false;
    TestThread([&] {
        OneClock start(path);
        const ULONGLONG t0 = ::GetTickCount64();
        ended = start.CallRunningClock(300);
        EXPECT_GE(::GetTickCount64() - t0, 250u);
    }).join();
    EXPECT_TRUE(ended);

    // A clock of another settings file hears nothing of them.
    OneClock other(L"C:\\Other\\Vesperdial.ini");
    TestThread([&] { OneClock(path).CallRunningClock(50); }).join();
    EXPECT_FALSE(Signalled(other.CallSignal()));
    EXPECT_TRUE(Signalled(first.CallSignal()));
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
    static inline DWORD mutexRights = 0, eventRights = 0;
    static inline bool denyOpenMutex = false;
    static HANDLE WINAPI CreateMutex(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    static HANDLE WINAPI CreateEvent(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    static HANDLE WINAPI OpenMutex(DWORD rights, BOOL inherit, LPCWSTR name) {
        mutexRights = rights;
        if (denyOpenMutex) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return ::OpenMutexW(rights, inherit, name);
    }
    static HANDLE WINAPI OpenEvent(DWORD rights, BOOL inherit, LPCWSTR name) {
        eventRights = rights;
        return ::OpenEventW(rights, inherit, name);
    }
    static OneClock::Calls Calls() {
        OneClock::Calls calls;
        calls.createMutex = &CreateMutex;
        calls.createEvent = &CreateEvent;
        calls.openMutex = &OpenMutex;
        calls.openEvent = &OpenEvent;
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
        EXPECT_TRUE(DeniedCalls::mutexRights & SYNCHRONIZE);
    }
    DeniedCalls::denyOpenMutex = false;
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
    const std::wstring name = ClockInstanceName(win::FinalPathName(path));

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<BYTE> user(256);
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    ::CloseHandle(token);
    const PSID me = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    const struct {
        std::wstring name;
        bool mutex;
        DWORD rights;
    } objects[] = {
        {name, true, SYNCHRONIZE | MUTEX_MODIFY_STATE},
        {name + L"-show", false, SYNCHRONIZE | EVENT_MODIFY_STATE},
        {name + L"-shown", false, SYNCHRONIZE | EVENT_MODIFY_STATE},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.mutex ? "the lock" : "an event");
        HANDLE h = o.mutex ? ::OpenMutexW(READ_CONTROL | o.rights, FALSE, o.name.c_str())
                           : ::OpenEventW(READ_CONTROL | o.rights, FALSE, o.name.c_str());
        if (!h) {
            // The owner may always read the security; without it, at least
            // the rights a start needs are granted.
            h = o.mutex ? ::OpenMutexW(o.rights, FALSE, o.name.c_str())
                        : ::OpenEventW(o.rights, FALSE, o.name.c_str());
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
