// GoogleTest's hook for a platform's own pieces, for the Windows build: its
// C++ library (the win32 thread model of GCC 12) has no std::mutex or
// std::condition_variable, on which GoogleTest's Notification is built. The
// same on a Win32 event.
#ifndef VESPER_GTEST_WIN32_CUSTOM_GTEST_PORT_H_
#define VESPER_GTEST_WIN32_CUSTOM_GTEST_PORT_H_

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() {
        if (event_) ::CloseHandle(event_);
    }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { ::SetEvent(event_); }
    void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1

#endif  // VESPER_GTEST_WIN32_CUSTOM_GTEST_PORT_H_
