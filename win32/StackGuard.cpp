// The stack protector's guard and its failure (-fstack-protector-strong), in
// place of GCC's libssp. libssp draws its guard from CryptAcquireContext and
// CryptGenRandom, which load a crypto provider (rsaenh, with crypt32 and
// bcrypt) at every start for eight random bytes; RtlGenRandom, the system's
// own generator behind it, gives them without one. The same symbols, so
// libssp's copy is not linked. Part of the Win32 layer, so the tests run
// on the guard the program has.
#include <windows.h>

#include <cstdint>

extern "C" {

// RtlGenRandom (advapi32, which the exe imports for the registry anyway).
BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

// Read at the entry and the exit of every protected function.
void* __stack_chk_guard = nullptr;

// A smashed stack: the process ends at once, as Windows ends one whose
// /GS cookie is overwritten, with nothing of ours run on the broken stack.
[[noreturn]] void __stack_chk_fail() {
    if (::IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
        __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
    ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}

}  // extern "C"

namespace {

// Before every other constructor of the program, whose functions would
// otherwise enter under one guard and leave under another. Unprotected
// itself for the same reason.
__attribute__((constructor(101), no_stack_protector)) void SetStackGuard() {
    std::uintptr_t guard = 0;
    if (!SystemFunction036(&guard, sizeof guard) || guard == 0) {
        // Never seen; still no fixed guard: what the moment and the process give.
        LARGE_INTEGER counter{};
        ::QueryPerformanceCounter(&counter);
        guard = static_cast<std::uintptr_t>(counter.QuadPart) ^ ::GetCurrentProcessId() ^
                (static_cast<std::uintptr_t>(::GetCurrentThreadId()) << 32) ^
                reinterpret_cast<std::uintptr_t>(&guard) ^ ::GetTickCount64();
    }
    __stack_chk_guard = reinterpret_cast<void*>(guard);
}

}  // namespace
