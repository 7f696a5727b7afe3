// The settings file of the running program, with Win32 file access.
#include <windows.h>

#include <vector>

#include "settings/IniDocument.h"
#include "settings/SettingsText.h"
#include "settings/inifile_.h"
#include "win32/FinalPath.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper {

namespace {

// The file's bytes are in the ANSI code page; messages are UTF-8.
std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return SanitizeForMessage(ansi);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return SanitizeForMessage(win::Narrow(wide));
}

}  // namespace

void LoadSettings(Settings& state, WindowPosition& window, const FilePath& ini) {
    IniDocument file(ini, PlatformFileStore(), &AnsiToUtf8);
    LoadSettings(file, state, window);
}

void SaveSettings(const Settings& state, const WindowPosition& window, const FilePath& ini) {
    IniDocument file(ini, PlatformFileStore(), &AnsiToUtf8);
    SaveSettings(file, state, window);
}

std::optional<Language> ReadLanguage(const FilePath& ini) noexcept {
    try {
        IniDocument file(ini, PlatformFileStore());
        return ReadLanguage(file);
    } catch (...) {
        // The start reads the file again and reports what is wrong with it.
        return std::nullopt;
    }
}

namespace win {

FilePath RunningSettingsPath() {
    // Long-path aware systems hand out paths beyond MAX_PATH; grow until the
    // whole name fits.
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) throw Win32Error("GetModuleFileNameW", ::GetLastError());
        if (n < buf.size() && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            // Beside the exe itself, however it was started: a package
            // manager's link to it (winget's Links folder), a junction over
            // its folder (Scoop's "current"), another drive letter for its
            // folder must not move the settings.
            const std::string exe = Narrow(FinalPathName(std::wstring(buf.data(), n)));
            return Widen(SettingsPathFor(exe));
        }
        if (buf.size() >= 32768 * 2) throw Win32Error("GetModuleFileNameW", ERROR_INSUFFICIENT_BUFFER);
        buf.resize(buf.size() * 2);
    }
}

}  // namespace win

}  // namespace vesper
