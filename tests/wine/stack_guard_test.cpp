// The stack protector as the program has it: a guard drawn at start, and a
// smashed stack ending the process at once with STATUS_STACK_BUFFER_OVERRUN,
// as Windows ends a program whose /GS cookie was overwritten.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/Handles.h"

extern "C" void* __stack_chk_guard;

namespace vesper {
namespace {

constexpr wchar_t kSmashVariable[] = L"VESPER_SMASH_STACK";

// How many bytes Overrun writes; volatile, so the compiler cannot see it.
volatile std::size_t overrunBytes = 64;

// Writes overrunBytes bytes into an eight-byte array on the stack: with more
// than eight the guard beyond it is overwritten, which the return catches.
__attribute__((noinline)) int Overrun() {
    char buffer[8];
    std::memset(buffer, 'A', overrunBytes);
    return buffer[0];
}

// A run of one test of this program in a process of its own.
struct Child {
    DWORD exitCode = 0;
    std::string output;
};

Child RunSelf(const wchar_t* filter, bool smash) {
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + filter;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    EXPECT_TRUE(::CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    win::UniqueKernelHandle reader(readEnd), writer(writeEnd);
    ::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writer.get();
    si.hStdError = writer.get();
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    ::SetEnvironmentVariableW(kSmashVariable, smash ? L"1" : nullptr);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        ::CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kSmashVariable, nullptr);
    Child child;
    if (!started) {
        ADD_FAILURE() << "CreateProcessW failed: " << ::GetLastError();
        return child;
    }
    win::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    writer.reset();
    char chunk[512];
    DWORD got = 0;
    while (::ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got)
        child.output.append(chunk, got);
    ::WaitForSingleObject(process.get(), 30000);
    ::GetExitCodeProcess(process.get(), &child.exitCode);
    return child;
}

std::string GuardLine(const std::string& output) {
    const std::size_t at = output.find("guard ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

TEST(StackGuardTest, EachProcessDrawsAGuardOfItsOwn) {
    // libssp's fallback when it has no random bytes is a fixed "terminator".
    const auto guard = reinterpret_cast<std::uintptr_t>(__stack_chk_guard);
    EXPECT_NE(guard, 0u);
    EXPECT_NE(guard, 0xff0a0000u);
    const Child a = RunSelf(L"StackGuardTest.PrintsItsGuard", false);
    const Child b = RunSelf(L"StackGuardTest.PrintsItsGuard", false);
    ASSERT_NE(GuardLine(a.output), "") << a.output;
    ASSERT_NE(GuardLine(b.output), "") << b.output;
    EXPECT_NE(GuardLine(a.output), GuardLine(b.output));
    EXPECT_NE(GuardLine(a.output), "guard " + std::to_string(guard));
}

TEST(StackGuardTest, PrintsItsGuard) {
    // Run by the test above in a process of its own.
    std::printf("guard %llu\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(__stack_chk_guard)));
    std::fflush(stdout);
}

TEST(StackGuardTest, ASmashedStackEndsTheProcessAtOnce) {
    const Child child = RunSelf(L"StackGuardTest.SmashesItsStack", true);
    EXPECT_EQ(child.exitCode, static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN)) << child.output;
    EXPECT_EQ(child.output.find("still running"), std::string::npos) << child.output;
}

TEST(StackGuardTest, SmashesItsStack) {
    // Only in the process the test above starts.
    if (!std::getenv("VESPER_SMASH_STACK")) GTEST_SKIP() << "run by ASmashedStackEndsTheProcessAtOnce";
    const int first = Overrun();
    std::printf("still running %d\n", first);
    std::fflush(stdout);
}

}  // namespace
}  // namespace vesper
