#include "mainwindow/FrameLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/Handles.h"

namespace vesper {

std::unique_ptr<FrameLog> FrameLog::FromEnvironment() {
    const wchar_t* path = _wgetenv(L"VESPER_FRAME_LOG");
    if (!path || !*path) return nullptr;
    auto log = std::make_unique<FrameLog>();
    log->file_ = path;
    // Reserved, not filled: only the pages that frames reach become memory
    // of the process, so the log does not inflate the private memory that
    // scripts/idle-cost measures with it on.
    log->micros_.reserve(1 << 17);
    if (const wchar_t* starts = _wgetenv(L"VESPER_FRAME_STARTS"); starts && *starts) {
        log->startsFile_ = starts;
        log->starts_.reserve(1 << 17);
    }
    ::QueryPerformanceFrequency(&log->frequency_);
    return log;
}

LONGLONG FrameLog::Now() noexcept {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void FrameLog::FrameDone(LONGLONG start, HWND shownIn, long wallMs, long shownMs) {
    const LONGLONG ticks = Now() - start;
    if (frames_ == 0 && shownIn) ::UpdateWindow(shownIn);  // count the first frame once it is on screen
    if (micros_.size() < micros_.capacity())               // never grows: no allocation per frame
        micros_.push_back(1e6 * static_cast<double>(ticks) / static_cast<double>(frequency_.QuadPart));
    if (starts_.size() < starts_.capacity()) starts_.push_back({wallMs, shownMs});
    ++frames_;
    if (firstFrameMs_ < 0) {
        FILETIME created{}, exited{}, kernel{}, user{}, now{};
        ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
        ::GetSystemTimeAsFileTime(&now);
        auto value = [](FILETIME t) { return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
        firstFrameMs_ = static_cast<double>(value(now) - value(created)) / 1e4;
    }
}

void FrameLog::Write() const {
    const std::size_t n = micros_.size();
    std::vector<double> sorted(micros_);
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return n ? sorted[static_cast<std::size_t>(q * static_cast<double>(n - 1))] : 0.0;
    };
    // Text lines as Windows writes them (CR LF); plain Win32, since a file
    // stream would bring the C++ library's locale machinery into the program.
    char line[256];
    const int length =
        std::snprintf(line, sizeof line,
                      "frames %zu\r\nmedian_us %.1f\r\np90_us %.1f\r\nmax_us %.1f\r\nfirst_frame_ms %.1f\r\n",
                      frames_, at(0.5), at(0.9), n ? sorted.back() : 0.0, firstFrameMs_);
    const win::UniqueFileHandle out(::CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (out && length > 0)
        ::WriteFile(out.get(), line, static_cast<DWORD>(std::min<int>(length, sizeof line - 1)), &written,
                    nullptr);
    if (startsFile_.empty()) return;
    const win::UniqueFileHandle starts(::CreateFileW(startsFile_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!starts) return;
    std::string text;
    text.reserve(starts_.size() * 20);
    for (const Start& s : starts_)
        text += std::to_string(s.wallMs) + ' ' + std::to_string(s.shownMs) + "\r\n";
    ::WriteFile(starts.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace vesper
