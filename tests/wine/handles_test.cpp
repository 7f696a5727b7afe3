// The owners of handles: a registration released once, by its owner, with
// the call it was given; a region the system refused deleted, one it took
// left to it; a cleanup run once at the scope's end.
#include "win32/Handles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <utility>
#include <vector>

namespace vesper::win {
namespace {

std::vector<HWINEVENTHOOK> released;
BOOL releaseResult = TRUE;

BOOL WINAPI FakeUnhook(HWINEVENTHOOK hook) {
    released.push_back(hook);
    return releaseResult;
}

HWINEVENTHOOK Hook(INT_PTR n) {
    return reinterpret_cast<HWINEVENTHOOK>(n);
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        released.clear();
        releaseResult = TRUE;
    }
};

TEST_F(RegistrationTest, ReleasedOnceByItsOwnerWithItsCall) {
    {
        UniqueWinEventHook first(Hook(1), &FakeUnhook);
        UniqueWinEventHook second(Hook(2), &FakeUnhook);
        UniqueWinEventHook moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), Hook(1));
        // Assigned over: the old one goes first.
        moved = std::move(second);
        EXPECT_EQ(released, std::vector<HWINEVENTHOOK>{Hook(1)});
        EXPECT_EQ(moved.get(), Hook(2));
    }
    EXPECT_EQ(released, (std::vector<HWINEVENTHOOK>{Hook(1), Hook(2)}));
}

TEST_F(RegistrationTest, ResetGivesTheCallsResultAndNothingIsReleasedTwice) {
    releaseResult = FALSE;
    UniqueWinEventHook hook(Hook(7), &FakeUnhook);
    EXPECT_EQ(hook.reset(), FALSE);
    EXPECT_FALSE(hook);
    EXPECT_EQ(hook.reset(), BOOL{});
    EXPECT_EQ(released, std::vector<HWINEVENTHOOK>{Hook(7)});
}

TEST_F(RegistrationTest, NothingRegisteredOrNoCallReleasesNothing) {
    {
        // A registration the system refused, and one whose release call this
        // Windows lacks.
        UniqueWinEventHook refused(nullptr, &FakeUnhook);
        UniqueWinEventHook noCall(Hook(3), nullptr);
        EXPECT_FALSE(refused);
        EXPECT_TRUE(noCall);
    }
    EXPECT_TRUE(released.empty());
}

TEST(SocketTest, ClosedAtTheEndOfItsScopeAndInvalidNeverClosed) {
    WSADATA data{};
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET raw = INVALID_SOCKET;
    {
        const UniqueSocket sock(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), &::closesocket);
        ASSERT_TRUE(sock);
        raw = sock.get();
        const UniqueSocket none(INVALID_SOCKET, &::closesocket);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(::closesocket(raw), SOCKET_ERROR) << "closed once already";
    EXPECT_EQ(::WSAGetLastError(), WSAENOTSOCK);
    ::WSACleanup();
}

bool IsRegion(HRGN region) {
    return ::GetObjectType(region) == OBJ_REGION;
}

TEST(WindowRegionTest, TheSystemKeepsWhatItTookAndARefusedRegionIsDeleted) {
    const UniqueWindow window(
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 60, 60, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    WindowRegion held;
    UniqueRegion disc(::CreateEllipticRgn(0, 0, 50, 50));
    const HRGN given = disc.get();
    ASSERT_TRUE(held.Set(window.get(), std::move(disc), false));
    EXPECT_EQ(held.get(), given);
    UniqueRegion shape(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(::GetWindowRgn(window.get(), shape.get()), COMPLEXREGION);

    // No window to take it: the region is still the caller's, so deleted,
    // and the window's own is left as it was.
    UniqueRegion refused(::CreateRectRgn(0, 0, 10, 10));
    const HRGN refusedHandle = refused.get();
    ASSERT_TRUE(IsRegion(refusedHandle));
    EXPECT_FALSE(held.Set(nullptr, std::move(refused), false));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsRegion(refusedHandle));
    EXPECT_EQ(held.get(), given);

    // None: the whole window again.
    ASSERT_TRUE(held.Set(window.get(), {}, false));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(::GetWindowRgn(window.get(), shape.get()), ERROR);
}

TEST(ScopeExitTest, RunsOnceAtTheScopesEndUnlessDismissed) {
    int runs = 0;
    {
        ScopeExit count([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    {
        ScopeExit count([&] { ++runs; });
        count.Dismiss();
    }
    EXPECT_EQ(runs, 1);
}

TEST(RegistryKeyTest, ClosedAtTheEndOfItsScope) {
    HKEY raw = nullptr;
    {
        HKEY opened = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_QUERY_VALUE, &opened),
                  ERROR_SUCCESS);
        const UniqueRegistryKey key(opened);
        raw = key.get();
        DWORD subKeys = 0;
        EXPECT_EQ(::RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    DWORD subKeys = 0;
    EXPECT_EQ(::RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace vesper::win
