#include "settings/StartupEntry.h"

#include <algorithm>

#include "settings/PathHash.h"

namespace vesper {

StartupError::StartupError(long code)
    : UserError(code == kAccessDenied ? TextId::StartupLocked : TextId::StartupFailed, {std::to_string(code)}),
      code_(code) {}

namespace {

constexpr std::wstring_view kNamePrefix = L"Vesperdial-";

wchar_t FoldAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameFolded(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

std::wstring_view Trimmed(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
    return s;
}

// The path a Run value's data starts: the quoted part, or the whole text.
std::wstring_view CommandPath(std::wstring_view data) {
    data = Trimmed(data);
    if (data.size() >= 2 && data.front() == L'"') {
        const std::size_t close = data.find(L'"', 1);
        if (close != std::wstring_view::npos) return data.substr(1, close - 1);
    }
    return data;
}

std::wstring_view FolderOf(std::wstring_view exePath) {
    const std::size_t slash = exePath.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? std::wstring_view{} : exePath.substr(0, slash);
}

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

// "Vesperdial-" and eight hexadecimal digits, maybe followed by "-<n>".
bool HasOurNameScheme(std::wstring_view name) {
    if (name.size() < kNamePrefix.size() + 8 || name.substr(0, kNamePrefix.size()) != kNamePrefix)
        return false;
    const std::wstring_view digits = name.substr(kNamePrefix.size(), 8);
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit)) return false;
    const std::wstring_view rest = name.substr(kNamePrefix.size() + 8);
    if (rest.empty()) return true;
    return rest.size() >= 2 && rest.front() == L'-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

const StartupRegistry::Value* Find(const std::vector<StartupRegistry::Value>& values,
                                   std::wstring_view name) {
    for (const auto& v : values)
        if (SameFolded(v.name, name)) return &v;  // value names are not case-sensitive
    return nullptr;
}

bool Missing(StartupRegistry& registry, std::wstring_view path) {
    return registry.FileState(std::wstring(path)) == StartupRegistry::PathState::Missing;
}

bool HasExtension(std::wstring_view path) {
    const std::size_t dot = path.rfind(L'.');
    return dot != std::wstring_view::npos && path.find_first_of(L"\\/", dot) == std::wstring_view::npos;
}

// Whether the file a Run value starts is gone. Quoted, that is the quoted
// path. Unquoted, Windows takes the text up to the first blank as the
// program and, while that names no file, the text up to the next blank, and
// so on, with ".exe" added to a name without an extension: the value's file
// is gone only when every one of those is missing. (A value with an argument
// added by hand must not look like a place the program has left.)
bool FileGone(StartupRegistry& registry, std::wstring_view data) {
    data = Trimmed(data);
    if (data.empty()) return false;
    if (data.front() == L'"') {
        const std::wstring_view path = CommandPath(data);
        return !path.empty() && Missing(registry, path);
    }
    for (std::size_t end = 1; end <= data.size(); ++end) {
        if (end < data.size() && data[end] != L' ' && data[end] != L'\t') continue;
        const std::wstring_view candidate = data.substr(0, end);
        if (candidate.back() == L' ' || candidate.back() == L'\t') continue;  // a run of blanks
        if (!Missing(registry, candidate)) return false;
        if (!HasExtension(candidate) && !Missing(registry, std::wstring(candidate) + L".exe")) return false;
    }
    return true;
}

void DeleteWithSwitch(StartupRegistry& registry, const std::wstring& name) {
    registry.DeleteRunValue(name);
    if (registry.Approval(name)) registry.DeleteApproval(name);
}

}  // namespace

std::wstring StartupValueName(std::wstring_view exePath) {
    return std::wstring(kNamePrefix) + Hex8(FoldedPathHash(FolderOf(exePath)));
}

std::wstring StartupCommand(std::wstring_view exePath) {
    return L"\"" + std::wstring(exePath) + L"\"";
}

bool StartsThisExe(std::wstring_view data, std::wstring_view exePath) {
    data = Trimmed(data);
    if (!data.empty() && data.front() == L'"') {
        // Quoted: nothing may follow the closing quote.
        if (data.size() < 2 || data.back() != L'"') return false;
        data = data.substr(1, data.size() - 2);
        if (data.find(L'"') != std::wstring_view::npos) return false;
    }
    return !exePath.empty() && SameFolded(data, exePath);
}

bool TurnedOff(const std::optional<std::vector<std::uint8_t>>& approval) {
    return approval && !approval->empty() && ((*approval)[0] & 1u) != 0;
}

std::vector<std::uint8_t> ApprovedOn() {
    std::vector<std::uint8_t> bytes(12, 0);
    bytes[0] = 2;
    return bytes;
}

bool StartsWithWindows(StartupRegistry& registry, std::wstring_view exePath) {
    for (const auto& v : registry.RunValues())
        if (StartsThisExe(v.data, exePath) && !TurnedOff(registry.Approval(v.name))) return true;
    return false;
}

void StartWithWindows(StartupRegistry& registry, std::wstring_view exePath) {
    const std::vector<StartupRegistry::Value> values = registry.RunValues();
    std::wstring ours;
    for (const auto& v : values) {
        if (!StartsThisExe(v.data, exePath)) continue;
        if (ours.empty()) ours = v.name;
        if (TurnedOff(registry.Approval(v.name))) registry.SetApproval(v.name, ApprovedOn());
    }
    if (ours.empty()) {
        // Our name, unless another live copy holds it (two folders whose
        // hashes meet); then the first free one of "<name>-2", "<name>-3", ...
        const std::wstring base = StartupValueName(exePath);
        ours = base;
        for (int n = 2;; ++n) {
            const StartupRegistry::Value* held = Find(values, ours);
            if (!held || FileGone(registry, held->data)) break;
            ours = base + L"-" + std::to_wstring(n);
        }
        registry.SetRunValue(ours, StartupCommand(exePath));
        // A switch left behind by an earlier value of that name must not keep it off.
        if (TurnedOff(registry.Approval(ours))) registry.SetApproval(ours, ApprovedOn());
    }
    // Values of this program left at places it has been moved from: their
    // files are gone (a drive or share that is not there now is no proof).
    for (const auto& v : values)
        if (!SameFolded(v.name, ours) && HasOurNameScheme(v.name) && !StartsThisExe(v.data, exePath) &&
            FileGone(registry, v.data))
            DeleteWithSwitch(registry, v.name);
}

void StopStartingWithWindows(StartupRegistry& registry, std::wstring_view exePath) {
    for (const auto& v : registry.RunValues())
        if (StartsThisExe(v.data, exePath)) DeleteWithSwitch(registry, v.name);
}

}  // namespace vesper
