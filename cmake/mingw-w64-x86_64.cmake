# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, its win32 thread
# model: the C++ library's threading on the system's own calls, so no
# winpthreads library (whose clock_settime and thread control bring imports of
# SetSystemTime, SuspendThread, GetThreadContext and SetThreadContext, never
# called). That model has no std::thread, std::mutex or condition_variable
# (GCC 12), and its steady_clock follows the wall clock: threads are
# CreateThread, locks the system's, waits on WaitClock (settings/FileStore.h).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One self-contained exe: no libgcc, libstdc++ or libssp DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
