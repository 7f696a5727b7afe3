// Long run of the clock's frame on real GDI, back to back, watching for leaks:
//   soak_bench.exe [--frames N] [--every K] [--csv PATH] [--paint-every P]
//                  [--real-clock] [--no-window]
//
// Each frame is the timer's work: read the clock, draw the face into the
// 210x210 FaceBitmap, copy it into the image and invalidate the image's panel
// inside a colour-keyed layered popup. Every P frames (default 10) the panel
// repaints into the window surface and so onto the screen; under Wine that
// paint costs ten times the frame, so painting every frame would make the
// million-frame run take half an hour. Every K frames
// (default 10,000) it samples the process's memory, GDI objects and handles
// into the CSV. The run fails (exit 1) when any counted figure is higher at a
// later sample than at frame K: the first K frames may warm caches, after
// that the frame must allocate nothing it does not give back.
//
// By default the clock advances 100 ms per frame, as the real timer does, so
// a million frames cover 27.8 hours of clock time: every hand position, every
// numeral under every hand and a change of date. --real-clock reads the
// system clock instead.
#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clockface/Frame.h"
#include "tests/support/clockface_started_state.h"
#include "win32/GdiCanvas.h"
#include "win32/Handles.h"
#include "win32/ImageControl.h"
#include "win32/Panel.h"
#include "win32/SystemClock.h"
#include "win32/Win32Error.h"

namespace {

using namespace vesper;

// Local time that moves only when told to, by whole milliseconds, with the
// calendar carried by the C library (days, months, years); kept in UTC so
// that no time-zone rule repeats or skips an hour.
class SteppingClock final : public WallClock {
public:
    SteppingClock() {
        std::tm start{};
        start.tm_year = 2024 - 1900;
        start.tm_mon = 0;
        start.tm_mday = 31;  // the date box goes from 31 to 01 during the run
        start.tm_hour = 9;
        start.tm_min = 59;
        start.tm_sec = 30;
        base_ = _mkgmtime(&start);
    }
    LocalDateTime Now() override { return now_; }
    void Advance(long long ms) {
        elapsedMs_ += ms;
        std::time_t t = base_ + static_cast<std::time_t>(elapsedMs_ / 1000);
        std::tm tm{};
        gmtime_s(&tm, &t);
        now_ = {tm.tm_year + 1900,
                tm.tm_mon + 1,
                tm.tm_mday,
                tm.tm_hour,
                tm.tm_min,
                tm.tm_sec,
                static_cast<int>(elapsedMs_ % 1000)};
    }

private:
    std::time_t base_ = 0;
    long long elapsedMs_ = 0;
    LocalDateTime now_{};
};

ClockState StartedState() {
    ClockState s = testing::StartedState();
    s.FaceBitmap = std::make_unique<win::GdiBitmap>(210, 210);
    return s;
}

// The clock window's surface as far as a frame touches it: a 125x125 popup,
// layered with the white colour key, holding the lime panel with the image.
class Surface {
public:
    Surface() : panel_(0, 0, 150, 150, clLime), image_(0, 0, 150, 150) {
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = instance;
        wc.lpszClassName = L"VesperSoakHost";
        win::Check(::RegisterClassExW(&wc), "RegisterClassExW");
        host_.reset(win::Check(
            ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"soak",
                              WS_POPUP, 0, 0, 125, 125, nullptr, nullptr, instance, nullptr),
            "CreateWindowExW"));
        win::Check(::SetLayeredWindowAttributes(host_.get(), RGB(255, 255, 255), 255, LWA_COLORKEY),
                   "SetLayeredWindowAttributes");
        panel_.Create(host_.get());
        panel_.Add(image_);
        ::ShowWindow(host_.get(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(host_.get());
    }

    // Step 10: the copy into the image and the invalidation of its panel.
    void Show(ClockState& state) {
        image_.Canvas().CopyRect(state.FaceRect, state.FaceBitmap->GetCanvas(), state.FaceRect);
        image_.Invalidate();
    }
    // The repaint that the message loop would make: the panel paints the
    // image into the window surface, which Wine then puts on the X screen.
    void Paint() { ::UpdateWindow(panel_.Handle()); }

    // Lets the window's other messages through now and then, as a message
    // loop would.
    static void Pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

private:
    win::UniqueWindow host_;
    win::Panel panel_;
    win::ImageControl image_;
};

struct Sample {
    long long frames = 0;
    double seconds = 0;
    unsigned long long privateUsageKib = 0;   // GetProcessMemoryInfo PrivateUsage
    unsigned long long privateCommitKib = 0;  // committed private pages, from VirtualQuery
    unsigned long long heapBytes = 0;         // busy blocks in every process heap
    unsigned long long workingSetKib = 0;
    unsigned long gdiObjects = 0;    // GetGuiResources GR_GDIOBJECTS
    unsigned long userObjects = 0;   // GetGuiResources GR_USEROBJECTS
    long ownedGdi = 0;               // the canvas layer's own count
    unsigned long handles = 0;       // GetProcessHandleCount
    unsigned long tableHandles = 0;  // our rows in the system's handle table
    // PagefileUsage: the same figure as PrivateUsage on Windows; Wine fills
    // it with Linux's resident anonymous memory (plus swap), which also
    // holds what Wine's own Unix-side libraries allocate.
    unsigned long long pagefileKib = 0;
};

// What Windows reports as PrivateUsage, counted by hand: Wine leaves that
// field at zero, but it keeps the address space's views exactly.
unsigned long long PrivateCommittedBytes() {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION mbi{};
    const char* p = nullptr;
    while (::VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
        const char* next = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return total;
}

// The process's kernel handles counted in the system-wide handle table.
// Wine answers GetProcessHandleCount with zero but keeps this table, so it
// is the count that can show a handle leak there.
unsigned long TableHandleCount() {
    struct Entry {
        void* object;
        ULONG_PTR processId;
        ULONG_PTR handleValue;
        ULONG grantedAccess;
        USHORT creatorBackTraceIndex;
        USHORT objectTypeIndex;
        ULONG handleAttributes;
        ULONG reserved;
    };
    struct Table {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    using QueryFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    constexpr int kExtendedHandleInformation = 64;
    constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
    static std::vector<unsigned char> buffer(1 << 16);
    ULONG needed = 0;
    LONG status;
    while ((status = query(kExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                           &needed)) == kLengthMismatch)
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
    if (status < 0) return 0;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    const ULONG_PTR self = ::GetCurrentProcessId();
    unsigned long n = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i)
        if (table->entries[i].processId == self) ++n;
    return n;
}

unsigned long long HeapBusyBytes() {
    std::vector<HANDLE> heaps(64);
    DWORD n = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (n > heaps.size()) {
        heaps.resize(n);
        n = ::GetProcessHeaps(n, heaps.data());
    }
    unsigned long long total = 0;
    for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
        if (!::HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        ::HeapUnlock(heaps[i]);
    }
    return total;
}

Sample Measure(long long frames, double seconds) {
    Sample s;
    s.frames = frames;
    s.seconds = seconds;
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                               sizeof pmc)) {
        s.privateUsageKib = pmc.PrivateUsage / 1024;
        s.workingSetKib = pmc.WorkingSetSize / 1024;
        s.pagefileKib = pmc.PagefileUsage / 1024;
    }
    s.privateCommitKib = PrivateCommittedBytes() / 1024;
    s.heapBytes = HeapBusyBytes();
    s.gdiObjects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    s.userObjects = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    s.ownedGdi = win::LiveGdiObjects();
    DWORD handles = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    s.handles = handles;
    s.tableHandles = TableHandleCount();
    return s;
}

constexpr char kHeader[] =
    "frames,seconds,private_usage_kib,private_commit_kib,heap_bytes,working_set_kib,"
    "gdi_objects,user_objects,owned_gdi,handles,table_handles,pagefile_kib";

void Write(std::FILE* f, const Sample& s) {
    std::fprintf(f, "%lld,%.3f,%llu,%llu,%llu,%llu,%lu,%lu,%ld,%lu,%lu,%llu\n", s.frames, s.seconds,
                 s.privateUsageKib, s.privateCommitKib, s.heapBytes, s.workingSetKib, s.gdiObjects,
                 s.userObjects, s.ownedGdi, s.handles, s.tableHandles, s.pagefileKib);
    std::fflush(f);
}

// A figure that must never rise above its value at the baseline sample:
// everything the program itself can hold on to. Resident memory (the working
// set, and PagefileUsage, which Wine fills with Linux's resident anonymous
// memory) is written down but not judged: it also moves when pages of memory
// already allocated are first touched, and under Wine when the C library's
// heap of Wine's own Unix-side code settles, a page at a time and seldom.
struct Watched {
    const char* name;
    unsigned long long (*get)(const Sample&);
};

const Watched kWatched[] = {
    {"private_usage_kib", [](const Sample& s) { return s.privateUsageKib; }},
    {"private_commit_kib", [](const Sample& s) { return s.privateCommitKib; }},
    {"heap_bytes", [](const Sample& s) { return s.heapBytes; }},
    {"gdi_objects", [](const Sample& s) { return static_cast<unsigned long long>(s.gdiObjects); }},
    {"user_objects", [](const Sample& s) { return static_cast<unsigned long long>(s.userObjects); }},
    {"owned_gdi", [](const Sample& s) { return static_cast<unsigned long long>(s.ownedGdi); }},
    {"handles", [](const Sample& s) { return static_cast<unsigned long long>(s.handles); }},
    {"table_handles", [](const Sample& s) { return static_cast<unsigned long long>(s.tableHandles); }},
};

}  // namespace

int main(int argc, char** argv) {
    long long frames = 1000000;
    long long every = 10000;
    const char* csvPath = nullptr;
    bool realClock = false;
    bool window = true;
    long long paintEvery = 10;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--frames") && hasValue)
            frames = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--every") && hasValue)
            every = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--csv") && hasValue)
            csvPath = argv[++i];
        else if (!std::strcmp(argv[i], "--paint-every") && hasValue)
            paintEvery = std::max(1LL, std::atoll(argv[++i]));
        else if (!std::strcmp(argv[i], "--real-clock"))
            realClock = true;
        else if (!std::strcmp(argv[i], "--no-window"))
            window = false;
        else {
            std::fprintf(
                stderr,
                "usage: soak_bench [--frames N] [--every K] [--csv PATH] [--paint-every P] [--real-clock] "
                "[--no-window]\n");
            return 2;
        }
    }
    if (every <= 0 || frames < 2 * every) {
        std::fprintf(stderr, "soak_bench: need --frames of at least twice --every\n");
        return 2;
    }

    std::FILE* csv = stdout;
    if (csvPath) {
        csv = std::fopen(csvPath, "wb");  // LF line ends, as on the Linux side
        if (!csv) {
            std::fprintf(stderr, "soak_bench: cannot write %s\n", csvPath);
            return 2;
        }
    }

    try {
        ClockState state = StartedState();
        SteppingClock stepping;
        win::SystemClock system;
        WallClock& clock = realClock ? static_cast<WallClock&>(system) : stepping;
        std::unique_ptr<Surface> surface;
        if (window) surface = std::make_unique<Surface>();

        LARGE_INTEGER frequency, start, now;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&start);
        auto elapsed = [&] {
            ::QueryPerformanceCounter(&now);
            return static_cast<double>(now.QuadPart - start.QuadPart) /
                   static_cast<double>(frequency.QuadPart);
        };

        std::fprintf(csv, "%s\n", kHeader);
        // Made full size now: growing it during the run would count as a leak.
        std::vector<Sample> samples;
        samples.reserve(static_cast<std::size_t>(frames / every) + 1);
        samples.push_back(Measure(0, 0));
        Write(csv, samples.back());
        for (long long i = 1; i <= frames; ++i) {
            if (!realClock) stepping.Advance(100);
            if (!DrawFrame(state, clock)) throw std::runtime_error("DrawFrame drew nothing");
            if (surface) {
                surface->Show(state);
                if (i % paintEvery == 0) surface->Paint();
                if (i % 64 == 0) Surface::Pump();
            }
            if (i % every == 0) {
                ::GdiFlush();
                samples.push_back(Measure(i, elapsed()));
                Write(csv, samples.back());
            }
        }

        const Sample& base = samples[1];  // after the first `every` frames
        int failures = 0;
        for (const Watched& w : kWatched) {
            for (std::size_t k = 2; k < samples.size(); ++k) {
                if (w.get(samples[k]) > w.get(base)) {
                    std::fprintf(stderr,
                                 "soak_bench: %s grew from %llu at frame %lld to %llu at frame %lld\n",
                                 w.name, w.get(base), base.frames, w.get(samples[k]), samples[k].frames);
                    ++failures;
                    break;
                }
            }
        }
        const Sample& last = samples.back();
        std::fprintf(
            stderr,
            "soak_bench: %lld frames in %.1f s (%.1f us each)%s; at frame %lld / %lld: private commit "
            "%llu / %llu KiB, heap %llu / %llu bytes, GDI %lu / %lu, owned GDI %ld / %ld, handles %lu / "
            "%lu (table %lu / %lu): %s\n",
            frames, last.seconds, 1e6 * last.seconds / static_cast<double>(frames),
            window ? ", copied into the image" : "", base.frames, last.frames, base.privateCommitKib,
            last.privateCommitKib, base.heapBytes, last.heapBytes, base.gdiObjects, last.gdiObjects,
            base.ownedGdi, last.ownedGdi, base.handles, last.handles, base.tableHandles, last.tableHandles,
            failures ? "FAILED" : "steady");
        if (csv != stdout) std::fclose(csv);
        return failures ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_bench: %s\n", e.what());
        return 1;
    }
}
