// An INI document: the program's own reader and writer of INI text, and the
// settings file on it (SettingsFile over a FileStore).
//
// A line ends at CR LF, LF or a lone CR, as the system's profile functions
// read it; lines the program adds end in CR LF. A section line is "[name]"
// (blanks around it allowed), a key line "key=value"; names match without
// regard to ASCII case, blanks around names and values are ignored and one
// pair of matching quotes around a value is removed. The first section and
// the first key of a name count. Lines starting with ";" or "#" are
// comments. Everything else is kept byte for byte: a write changes or adds
// exactly one key line (and the section line when the section is new).
//
// A file that starts with the UTF-16LE byte order mark (what Notepad saves as
// "Unicode") is read as UTF-16 and written back in UTF-16LE, as the system's
// profile functions do; any other file is taken as bytes (ANSI, or UTF-8 with
// or without its mark).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "settings/FileStore.h"
#include "settings/inifile_.h"

namespace vesper {

// How long a write waits for the file while another writer has it (the
// lock, or a file open elsewhere) before it gives up. A busy file (open
// elsewhere) is waited for this long in all by one document, whatever the
// number of keys: a whole save, every key meeting a busy file, ends within
// about this time, well inside the time Windows gives a log-off.
inline constexpr std::chrono::milliseconds kBusyWait{1000};

// The time and the pause between two tries at a busy file.
class BusyClock {
public:
    virtual ~BusyClock() = default;
    virtual WaitClock::time_point Now() = 0;
    virtual void Sleep(std::chrono::milliseconds pause) = 0;
};

// WaitClock and its pause.
BusyClock& SystemBusyClock();

// Longest value text a read returns, as the system's profile functions do
// with their 2048-byte buffer.
inline constexpr std::size_t kMaxValueLength = 2047;

// Value of section/key in the INI text, or nothing when absent.
bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string* value);

// The INI text with section/key set to value.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// How a file's bytes hold its text.
enum class IniEncoding {
    Bytes,    // the text is the bytes
    Utf16Le,  // UTF-16LE with its byte order mark
};

// A file's text in a form the reader and writer work on: for a UTF-16 file
// UTF-8 with the mark as U+FEFF, an unpaired surrogate as its three-byte form
// and an odd last byte kept aside, so that encoding gives the same bytes back.
struct IniText {
    IniEncoding encoding = IniEncoding::Bytes;
    std::string text;
    std::string oddByte;
};

IniText DecodeIniText(std::string_view bytes);
std::string EncodeIniText(const IniText& text);

// Turns file bytes into a UTF-8 message text.
using TextDecoder = std::string (*)(std::string_view);

// Each read and write takes the store's lock on the file. A write reads the
// file, changes its keys and replaces the file; where no new file can
// take its place it writes the file in place; while the file is busy it
// tries again, within the document's kBusyWait; a replacement the system
// denies is tried again the same way before the write in place.
class IniDocument : public SettingsFile {
public:
    // Touches no file.
    IniDocument(FilePath file, FileStore& store, TextDecoder decoder = nullptr,
                BusyClock& clock = SystemBusyClock());

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) override;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    // All keys in one locked read, change and replacement (or write in
    // place): a failure writes none.
    void WriteKeys(const std::vector<KeyWrite>& keys) override;
    std::string DisplayText(std::string_view raw) const override;

    const FilePath& path() const { return file_; }

private:
    SettingsWriteError WriteRefused() const;

    FilePath file_;
    FileStore& store_;
    TextDecoder decoder_;
    BusyClock& clock_;
    // What is left of kBusyWait for busy files.
    WaitClock::duration busyLeft_ = kBusyWait;
    IniEncoding lastRead_ = IniEncoding::Bytes;
};

}  // namespace vesper
