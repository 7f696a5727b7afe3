// A thread of a Wine test, on CreateThread: the Windows build's C++ library
// (win32 thread model) has no std::thread. Joined at the latest when it goes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace vesper::check {

class TestThread {
public:
    explicit TestThread(std::function<void()> body)
        : body_(std::make_unique<std::function<void()>>(std::move(body))),
          handle_(::CreateThread(nullptr, 0, &Run, body_.get(), 0, nullptr)) {
        if (!handle_) throw std::runtime_error("CreateThread failed");
    }
    TestThread(TestThread&& other) noexcept
        : body_(std::move(other.body_)), handle_(std::exchange(other.handle_, nullptr)) {}
    TestThread& operator=(TestThread&&) = delete;
    ~TestThread() { join(); }

    void join() {
        if (!handle_) return;
        ::WaitForSingleObject(handle_, INFINITE);
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    static DWORD WINAPI Run(void* body) {
        (*static_cast<std::function<void()>*>(body))();
        return 0;
    }

    std::unique_ptr<std::function<void()>> body_;
    HANDLE handle_;
};

}  // namespace vesper::check
