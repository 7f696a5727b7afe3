// The user's start-up lists kept in memory, for the start-with-Windows rules
// and the settings dialog's box.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/StartupEntry.h"

namespace vesper {

class MemoryStartupRegistry : public StartupRegistry {
public:
    std::vector<Value> run;
    std::map<std::wstring, std::vector<std::uint8_t>> approved;
    std::set<std::wstring> files;     // exist
    std::set<std::wstring> unknowns;  // on a drive that is not there
    bool runLocked = false;           // a policy denies writes to the Run key

    std::vector<Value> RunValues() override { return run; }
    void SetRunValue(const std::wstring& name, const std::wstring& data) override {
        if (runLocked) throw StartupError(StartupError::kAccessDenied);
        for (auto& v : run)
            if (v.name == name) {
                v.data = data;
                return;
            }
        run.push_back({name, data});
    }
    void DeleteRunValue(const std::wstring& name) override {
        if (runLocked) throw StartupError(StartupError::kAccessDenied);
        std::erase_if(run, [&](const Value& v) { return v.name == name; });
    }
    std::optional<std::vector<std::uint8_t>> Approval(const std::wstring& name) override {
        auto it = approved.find(name);
        if (it == approved.end()) return std::nullopt;
        return it->second;
    }
    void SetApproval(const std::wstring& name, const std::vector<std::uint8_t>& bytes) override {
        approved[name] = bytes;
    }
    void DeleteApproval(const std::wstring& name) override { approved.erase(name); }
    PathState FileState(const std::wstring& path) override {
        if (files.count(path)) return PathState::Exists;
        if (unknowns.count(path)) return PathState::Unknown;
        return PathState::Missing;
    }

    std::optional<std::wstring> Data(const std::wstring& name) const {
        for (const auto& v : run)
            if (v.name == name) return v.data;
        return std::nullopt;
    }
};

}  // namespace vesper
