// Loading and saving the settings file at a given path with POSIX file access.
#include "settings/IniDocument.h"
#include "settings/inifile_.h"

namespace vesper {

void LoadSettings(Settings& state, WindowPosition& window, const FilePath& ini) {
    IniDocument file(ini, PlatformFileStore());
    LoadSettings(file, state, window);
}

void SaveSettings(const Settings& state, const WindowPosition& window, const FilePath& ini) {
    IniDocument file(ini, PlatformFileStore());
    SaveSettings(file, state, window);
}

std::optional<Language> ReadLanguage(const FilePath& ini) noexcept {
    try {
        IniDocument file(ini, PlatformFileStore());
        return ReadLanguage(file);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace vesper
