// One frame of the face on GDI, as the window's timer draws it (clock,
// corrections, tenths, geometry, drawing into the 210x210 DIB section):
//   face_frame_bench.exe [--frames N] [--soak N] [--save face.bmp]
// prints the median and spread of single frames, then the process memory and
// GDI object counts before and after a long run of frames.
#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "clockface/Frame.h"
#include "tests/support/clockface_started_state.h"
#include "win32/GdiCanvas.h"
#include "win32/SystemClock.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace {

using namespace vesper;

ClockState StartedState() {
    // The shared test state is given a real GDI bitmap here; main's cast of FaceBitmap to
    // GdiBitmap depends on it.
    ClockState s = testing::StartedState();
    s.FaceBitmap = std::make_unique<win::GdiBitmap>(210, 210);
    return s;
}

struct Usage {
    SIZE_T workingSet = 0;
    SIZE_T privateBytes = 0;
    SIZE_T pagefile = 0;
    DWORD gdiObjects = 0;
    long ownedObjects = 0;
};

Usage Measure() {
    Usage u;
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    // The structure must carry its own size before the call; if the call fails, the three memory
    // figures stay at zero.
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                             sizeof pmc)) {
        u.workingSet = pmc.WorkingSetSize;
        u.privateBytes = pmc.PrivateUsage;
        u.pagefile = pmc.PagefileUsage;
    }
    // This is the system's count for the whole process, while the next line takes the count kept
    // by the program's own GDI layer.
    u.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    u.ownedObjects = win::LiveGdiObjects();
    return u;
}

void Print(const char* when, const Usage& u) {
    std::printf("%-7s working set %zu KiB, private %zu KiB, page file %zu KiB\n", when, u.workingSet / 1024,
                u.privateBytes / 1024, u.pagefile / 1024);
    std::printf("%-7s GDI objects: GetGuiResources %lu, owned by the canvas and bitmap %ld\n", when,
                static_cast<unsigned long>(u.gdiObjects), u.ownedObjects);
}

double Microseconds(LONGLONG ticks, LONGLONG frequency) {
    // Converting to double before dividing keeps fractions: 25 ticks at 10,000,000 per second give
    // 2.5 microseconds.
    return 1e6 * static_cast<double>(ticks) / static_cast<double>(frequency);
}

bool SaveBmp(const win::GdiBitmap& bitmap, const char* path) {
    const int w = bitmap.Width(), h = bitmap.Height();
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    // A negative height declares the rows as stored top first; a positive one would make viewers
    // show the face upside down.
    info.biHeight = -h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding: 210 x 210 x 4 is 176,400 bytes.
    const DWORD bytes = static_cast<DWORD>(w * h * 4);
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(bitmap.Pixels().data()), bytes);
    // If the path cannot be opened the stream is already in a failed state, the writes do nothing
    // and the result is false.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 10000;
    int soak = 100000;
    const char* savePath = nullptr;
    // Options are read in pairs, so a last argument without a value is ignored and an unknown name
    // is skipped along with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames"))
            frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--soak"))
            soak = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--save"))
            savePath = argv[i + 1];
    }

    ClockState state = StartedState();
    win::SystemClock clock;
    auto& bitmap = static_cast<win::GdiBitmap&>(*state.FaceBitmap);

    if (savePath) {
        // A fixed time and date text make the saved picture the same from run to run, whatever the
        // clock says.
        const DialGeometry g = ComputeDialGeometry({10, 8, 37}, 0, state.DialCenter);
        DrawFace(bitmap.GetCanvas(), g, state, "05");
        std::printf("saved %s: %s\n", savePath, SaveBmp(bitmap, savePath) ? "ok" : "FAILED");
    }

    std::printf("face font: %s\n", win::Narrow(win::ResolveFontFace(win::Widen(FaceFontName))).c_str());

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < 100; ++i) DrawFrame(state, clock);  // warm caches and fonts

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        DrawFrame(state, clock);
        // GDI may batch drawing calls, so the flush sits inside the timed span to charge each
        // frame for its own drawing.
        GdiFlush();
        QueryPerformanceCounter(&b);
        // Stored after the second counter reading, so the bookkeeping is not part of the sample.
        samples.push_back(Microseconds(b.QuadPart - a.QuadPart, frequency.QuadPart));
    }
    std::sort(samples.begin(), samples.end());
    // Needs the sorted samples and rounds the position down: with 10,000 of them the median is
    // index 4999 (0.5 x 9999 = 4999.5) and p99 is index 9899.
    auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1))]; };
    std::printf(
        "frame (steps 1-9, GDI) over %d frames: median %.1f us, p10 %.1f us, p90 %.1f us, p99 %.1f us\n",
        frames, at(0.5), at(0.1), at(0.9), at(0.99));

    // Taken after the warm-up and with the sample vector already filled, so neither shows up as
    // growth between the two snapshots.
    const Usage before = Measure();
    Print("before", before);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < soak; ++i) DrawFrame(state, clock);
    // One flush for the whole run, before the clock stops, so the average includes drawing still
    // queued; unlike the samples above, frames here are not flushed one by one.
    GdiFlush();
    QueryPerformanceCounter(&b);
    const Usage after = Measure();
    Print("after", after);
    std::printf("%d frames in %.2f s (%.1f us each)\n", soak,
                Microseconds(b.QuadPart - a.QuadPart, frequency.QuadPart) / 1e6,
                Microseconds(b.QuadPart - a.QuadPart, frequency.QuadPart) / soak);
    return 0;
}
