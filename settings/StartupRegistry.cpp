#include "settings/StartupRegistry.h"

#include <utility>
#include <vector>

#include "win32/Handles.h"
#include "win32/TextConversion.h"

namespace vesper::win {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The one owner of an open key.
using Key = UniqueRegistryKey;

[[noreturn]] void Fail(LONG code) {
    throw StartupError(code);
}

class Registry final : public StartupRegistry {
public:
    std::vector<Value> RunValues() override {
        std::optional<Key> key = Open(kRunKey, KEY_QUERY_VALUE);
        std::vector<Value> values;
        if (!key) return values;
        std::vector<wchar_t> name(16384);  // the longest value name and its end
        std::vector<BYTE> data(1024);
        for (DWORD index = 0;;) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD type = 0;
            DWORD size = static_cast<DWORD>(data.size());
            const LONG r = ::RegEnumValueW(key->get(), index, name.data(), &nameLength, nullptr, &type,
                                           data.data(), &size);
            if (r == ERROR_NO_MORE_ITEMS) break;
            if (r == ERROR_MORE_DATA) {
                data.resize(std::max<std::size_t>(data.size() * 2, size + sizeof(wchar_t)));
                continue;  // the same value again
            }
            if (r != ERROR_SUCCESS) Fail(r);
            ++index;
            if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
            std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0') text.pop_back();  // stored with or without its end
            values.push_back({std::wstring(name.data(), nameLength), std::move(text)});
        }
        return values;
    }

    void SetRunValue(const std::wstring& name, const std::wstring& data) override {
        Key key = Create(kRunKey);
        Write(key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }

    void DeleteRunValue(const std::wstring& name) override { Delete(kRunKey, name); }

    std::optional<std::vector<std::uint8_t>> Approval(const std::wstring& name) override {
        std::optional<Key> key = Open(kApprovedKey, KEY_QUERY_VALUE);
        if (!key) return std::nullopt;
        std::vector<std::uint8_t> bytes(64);
        for (;;) {
            DWORD size = static_cast<DWORD>(bytes.size());
            const LONG r =
                ::RegQueryValueExW(key->get(), name.c_str(), nullptr, nullptr, bytes.data(), &size);
            if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
            if (r == ERROR_MORE_DATA) {
                bytes.resize(size);
                continue;
            }
            if (r != ERROR_SUCCESS) Fail(r);
            bytes.resize(size);
            return bytes;
        }
    }

    void SetApproval(const std::wstring& name, const std::vector<std::uint8_t>& bytes) override {
        Key key = Create(kApprovedKey);
        Write(key, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    }

    void DeleteApproval(const std::wstring& name) override { Delete(kApprovedKey, name); }

    PathState FileState(const std::wstring& path) override {
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return PathState::Exists;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return PathState::Unknown;
        // Gone only if its drive or share is there: a removable drive or a
        // server that is away proves nothing.
        const std::wstring root = RootOf(path);
        if (root.empty() || ::GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES)
            return PathState::Unknown;
        return PathState::Missing;
    }

private:
    // "C:\" of "C:\x\y.exe", "\\server\share\" of "\\server\share\x.exe".
    static std::wstring RootOf(const std::wstring& path) {
        if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return path.substr(0, 3);
        if (path.rfind(L"\\\\", 0) == 0 && path.rfind(L"\\\\?\\", 0) != 0) {
            const std::size_t server = path.find(L'\\', 2);
            if (server == std::wstring::npos) return {};
            const std::size_t share = path.find(L'\\', server + 1);
            if (share == std::wstring::npos) return {};
            return path.substr(0, share + 1);
        }
        return {};
    }

    std::optional<Key> Open(const wchar_t* subKey, REGSAM access) {
        HKEY key = nullptr;
        const LONG r = ::RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, access, &key);
        if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
        if (r != ERROR_SUCCESS) Fail(r);
        return std::optional<Key>(std::in_place, key);
    }

    Key Create(const wchar_t* subKey) {
        HKEY key = nullptr;
        const LONG r = ::RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
        if (r != ERROR_SUCCESS) Fail(r);
        return Key(key);
    }

    void Write(const Key& key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) {
        const LONG r = ::RegSetValueExW(key.get(), name.c_str(), 0, type, data, size);
        if (r != ERROR_SUCCESS) Fail(r);
    }

    void Delete(const wchar_t* subKey, const std::wstring& name) {
        std::optional<Key> key = Open(subKey, KEY_SET_VALUE);
        if (!key) return;
        const LONG r = ::RegDeleteValueW(key->get(), name.c_str());
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) Fail(r);
    }
};

}  // namespace

std::unique_ptr<StartupRegistry> UserStartupRegistry() {
    return std::make_unique<Registry>();
}

std::wstring RunningExePath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) Fail(static_cast<LONG>(::GetLastError()));
        if (n < buf.size() && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::wstring(buf.data(), n);
        if (buf.size() >= 32768 * 2) Fail(ERROR_INSUFFICIENT_BUFFER);
        buf.resize(buf.size() * 2);
    }
}

}  // namespace vesper::win
