// Saves the settings over and over so that a checker can kill it at any
// moment, and checks what a killed saver left behind.
//
//   settings_saver init FILE    write a file with extra lines and values A
//   settings_saver loop FILE    save B, A, B, A, ... until killed
//   settings_saver once FILE    one complete save of A
//   settings_saver stop STEP FILE   one save of the other set, killed at STEP
//                               (a SaveStep's number) by the process itself
//   settings_saver link FILE    FILE made a second name of the file beside it
//                               (saves then write in place)
//   settings_saver check FILE   what the next start reads must be a state saves
//                               could leave: every key from A or every key from
//                               B (a save is one write), other lines untouched.
//                               Prints the state (AAAAA or BBBBB), how many
//                               copies are present and whether the file was
//                               missing and a copy read.
//   settings_saver clean FILE   fails when temporary files remain
#ifdef _WIN32
#include <windows.h>

#include "settings/FileStoreWin.h"
#else
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/SettingsText.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"

namespace {

using namespace vesper;

struct Values {
    std::int32_t alpha, mode;
    Color color;
    std::int32_t top, left;
};

// Two sets that differ in every key and in the length of every value.
constexpr Values kA{255, 1, clBlack, 0, 0};
constexpr Values kB{128, 22, 0x563412, 312, -20};

void SaveTo(FileStore& store, const FilePath& file, const Values& v) {
    ClockState state;
    state.Alpha = v.alpha;
    state.LayerMode = v.mode;
    state.HandColor = v.color;
    IniDocument doc(file, store);
    SaveSettings(doc, state, check::FakeWindow(v.top, v.left));
}

void Save(const FilePath& file, const Values& v) {
    ClockState state;
    state.Alpha = v.alpha;
    state.LayerMode = v.mode;
    state.HandColor = v.color;
    SaveSettings(state, check::FakeWindow(v.top, v.left), file);
}

constexpr const char* kExtraLines =
    "; kept by every save\r\n"
    "[other]\r\n"
    "note=unknown sections stay\r\n"
    "\r\n";

// The file after a complete save of A and then, for each key whose bit is
// set in `fromB`, a write of B's value. Saves write whole keys in a fixed
// order, but a kill can stop any of them after any key, and the next save
// starts over, so every mix of old and new values is a state a save leaves.
std::string Image(unsigned fromB) {
    const Values* sets[2] = {&kA, &kB};
    auto value = [&](int key, const Values& v) {
        switch (key) {
            case 0:
                return IntegerToString(v.alpha);
            case 1:
                return IntegerToString(v.mode);
            case 2:
                return ColorToString(v.color);
            case 3:
                return IntegerToString(v.top);
            default:
                return IntegerToString(v.left);
        }
    };
    static constexpr const char* kKeys[5][2] = {
        {"form", "tome"}, {"form", "tome_zen"}, {"form", "Color"}, {"mainform", "top"}, {"mainform", "left"}};
    std::string text = kExtraLines;
    for (int k = 0; k < 5; ++k) text = SetIniValue(text, kKeys[k][0], kKeys[k][1], value(k, kA));
    for (int k = 0; k < 5; ++k)
        if (fromB & (1u << k)) text = SetIniValue(text, kKeys[k][0], kKeys[k][1], value(k, *sets[1]));
    return text;
}

int Check(const FilePath& file) {
    FileStore& store = PlatformFileStore();
    const std::unique_ptr<FileLock> lock = store.Lock(file, WaitClock::now() + std::chrono::seconds(5));
    const FileRead r = store.ReadSettings(file, lock != nullptr);
    if (r.status != FileRead::Status::Ok) {
        std::printf("state=unreadable\n");
        return 1;
    }
    const std::size_t temps = CopiesOf(file).size();
    for (unsigned fromB : {0u, 31u}) {
        if (r.bytes != Image(fromB)) continue;
        // One letter a key, in write order: which set its value came from.
        std::string state;
        for (int k = 0; k < 5; ++k) state += (fromB & (1u << k)) ? 'B' : 'A';
        std::printf("state=%s temps=%zu copy=%d\n", state.c_str(), temps, r.fromCopy ? 1 : 0);
        return 0;
    }
    std::printf("state=broken temps=%zu\n", temps);
    std::fwrite(r.bytes.data(), 1, r.bytes.size(), stderr);
    return 1;
}

}  // namespace

int g_stopAt = -1;

// Ends the process at once, as a kill from outside would.
[[noreturn]] void Die() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    ::raise(SIGKILL);
#endif
    std::abort();
}

void StopHere(vesper::SaveStep step) {
    if (static_cast<int>(step) == g_stopAt) Die();
}

#ifdef _WIN32
// ReplaceFileW cut off between its steps: the old file under the backup
// name, the new one not yet under the file's.
BOOL WINAPI ReplaceCutOff(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
    ::MoveFileExW(replaced, backup, MOVEFILE_WRITE_THROUGH);
    Die();
}
#endif

FilePath PathArg(const char* arg) {
    return FilePath(arg, arg + std::strlen(arg));  // ASCII paths (Z:\... under Wine)
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "stop") {
        g_stopAt = std::atoi(argv[2]);
        const FilePath file = PathArg(argv[3]);
        // The other set than the one the next start reads now.
        const FileRead r = PlatformFileStore().ReadSettings(file, false);
        const bool nowA = r.status == FileRead::Status::Ok && r.bytes == Image(0);
        PlatformFileStore().SetStepHook(&StopHere);
        try {
#ifdef _WIN32
            if (g_stopAt == static_cast<int>(SaveStep::OldMovedAside)) {
                const std::unique_ptr<FileStore> store = win::NewWin32FileStore(&ReplaceCutOff);
                SaveTo(*store, file, nowA ? kB : kA);
                return 0;
            }
#endif
            Save(file, nowA ? kB : kA);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;  // the step is not on this save's way
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_saver init|loop|once|check|clean FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const FilePath file = PathArg(argv[2]);
    try {
        if (mode == "init") {
            std::string text = kExtraLines;
            if (PlatformFileStore().Replace(file, text) != WriteResult::Done) return 1;
            Save(file, kA);
        } else if (mode == "loop") {
            for (unsigned long i = 0;; ++i) Save(file, i % 2 ? kA : kB);
        } else if (mode == "once") {
            Save(file, kA);
        } else if (mode == "link") {
            FilePath kept = file;
            kept += PathArg(".kept");
#ifdef _WIN32
            if (!::MoveFileW(file.c_str(), kept.c_str()) ||
                !::CreateHardLinkW(file.c_str(), kept.c_str(), nullptr))
                return 1;
#else
            if (::rename(file.c_str(), kept.c_str()) != 0 || ::link(kept.c_str(), file.c_str()) != 0)
                return 1;
#endif
        } else if (mode == "check") {
            return Check(file);
        } else if (mode == "clean") {
            const auto temps = CopiesOf(file);
            if (!temps.empty()) std::fprintf(stderr, "%zu copies left behind\n", temps.size());
            return temps.empty() ? 0 : 1;
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
