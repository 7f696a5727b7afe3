// A settings file kept in memory, so the fuzz targets exercise the reader and
// writer without touching the disk. It can be told to refuse a write.
#pragma once

#include <optional>
#include <string>

#include "settings/FileStore.h"

namespace vesper::check {

class MemoryStore : public FileStore {
public:
    std::optional<std::string> content;
    int refuseAtWrite = -1;  // 0-based number of the write to refuse, -1 none
    int writes = 0;

    FileRead Read(const FilePath&) const override {
        FileRead r;
        if (content) {
            r.status = FileRead::Status::Ok;
            r.bytes = *content;
        }
        return r;
    }
    WriteResult Replace(const FilePath&, std::string_view bytes) override {
        if (writes++ == refuseAtWrite) return WriteResult::Failed;
        content = std::string(bytes);
        return WriteResult::Done;
    }
    WriteResult Overwrite(const FilePath& file, std::string_view bytes) override {
        return Replace(file, bytes);
    }
    std::string FullPathText(const FilePath& file) const override { return file; }
};

}  // namespace vesper::check
