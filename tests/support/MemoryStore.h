// A settings file kept in memory, so the fuzz targets exercise the reader and
// writer without touching the disk. It can be told to refuse a write.
#pragma once

#include <optional>
#include <string>

#include "settings/AtomicReplace.h"

namespace vesper::check {

class MemoryStore : public FileStore {
public:
    std::optional<std::string> content;
    int refuseAtWrite = -1;  // 0-based number of the write to refuse, -1 none
    int writes = 0;

    FileRead Read(const std::filesystem::path&) const override {
        FileRead r;
        if (content) {
            r.status = FileRead::Status::Ok;
            r.bytes = *content;
        }
        return r;
    }
    WriteResult Replace(const std::filesystem::path&, std::string_view bytes) override {
        if (writes++ == refuseAtWrite) return WriteResult::Failed;
        content = std::string(bytes);
        return WriteResult::Done;
    }
    WriteResult Overwrite(const std::filesystem::path& file, std::string_view bytes) override {
        return Replace(file, bytes);
    }
};

}  // namespace vesper::check
