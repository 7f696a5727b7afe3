#include "settings/IniDocument.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "settings/SettingsText.h"

namespace vesper {

namespace {

// Between two tries at a busy file.
constexpr std::chrono::milliseconds kBusyPause{20};

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end)
// its line end ("\r\n", "\n", a lone "\r" or nothing for a last line
// without one).
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

enum class Kind { Other, Blank, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name
    std::string_view value;  // key value, blanks trimmed
};

// Walks the text line by line; a UTF-8 byte order mark at the very start is
// not part of the first line's text.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }
    // A line ends at CR LF, LF or a lone CR, as the system's profile
    // functions read it: a CR inside a CR LF line ends it too.
    bool Next(Line* line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t br = text_.find_first_of("\r\n", pos_);
        line->begin = pos_;
        if (br == std::string_view::npos) {
            line->contentEnd = line->end = text_.size();
        } else {
            line->contentEnd = br;
            line->end = br + 1;
            if (text_[br] == '\r' && line->end < text_.size() && text_[line->end] == '\n') ++line->end;
        }
        pos_ = line->end;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

Parsed Parse(std::string_view content) {
    Parsed p;
    const std::string_view t = Trim(content);
    if (t.empty()) {
        p.kind = Kind::Blank;
        return p;
    }
    if (t.front() == ';' || t.front() == '#') return p;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) return p;
        p.kind = Kind::Section;
        p.name = Trim(t.substr(1, close - 1));
        return p;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = Trim(t.substr(0, eq));
    p.value = Trim(t.substr(eq + 1));
    return p;
}

std::string_view Content(std::string_view text, const Line& l) {
    return text.substr(l.begin, l.contentEnd - l.begin);
}

// Where section/key sit in the text. A section counts from its first line
// to the next section line; only the first section of the name is used.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};
    Line lastFilled{};  // last non-blank line of the section, its header at least
    std::string_view value;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    LineReader reader(text);
    Line line;
    bool inside = false;
    while (reader.Next(&line)) {
        const Parsed p = Parse(Content(text, line));
        if (p.kind == Kind::Section) {
            if (inside) break;
            if (!loc.sectionFound && EqualsIgnoringAsciiCase(p.name, section)) {
                loc.sectionFound = inside = true;
                loc.lastFilled = line;
            }
            continue;
        }
        if (!inside) continue;
        if (p.kind != Kind::Blank) loc.lastFilled = line;
        if (p.kind == Kind::Key && EqualsIgnoringAsciiCase(p.name, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.value = p.value;
            break;
        }
    }
    return loc;
}

// The line end of every line a write adds, whatever the file's own: the one
// the system's profile functions write, which every reader takes as one.
constexpr std::string_view kLineEnd = "\r\n";

void RequireSingleLine(std::string_view what, std::string_view s) {
    if (s.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " must not contain a line break");
}

bool StartsWithUtf16LeMark(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16Le(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// The code point of the UTF-8 sequence at `pos` (a surrogate's three-byte
// form included), advancing `pos`; U+FFFD and one byte for anything else.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    }
    if (length == 0 || pos + length > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    pos += length;
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

}  // namespace

IniText DecodeIniText(std::string_view bytes) {
    IniText t;
    if (!StartsWithUtf16LeMark(bytes)) {
        t.text = std::string(bytes);
        return t;
    }
    t.encoding = IniEncoding::Utf16Le;
    const std::size_t units = bytes.size() / 2;
    t.text.reserve(bytes.size() + bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                          static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            AppendUtf8(t.text, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(t.text, u);  // an unpaired surrogate too, so that it comes back
        }
    }
    if (bytes.size() % 2) t.oddByte = std::string(bytes.substr(bytes.size() - 1));
    return t;
}

std::string EncodeIniText(const IniText& t) {
    if (t.encoding == IniEncoding::Bytes) return t.text;
    std::string out;
    out.reserve(t.text.size() * 2 + t.oddByte.size());
    for (std::size_t pos = 0; pos < t.text.size();) {
        const std::uint32_t cp = NextCodePoint(t.text, pos);
        if (cp >= 0x10000) {
            AppendUtf16Le(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendUtf16Le(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendUtf16Le(out, cp);
        }
    }
    out += t.oddByte;
    return out;
}

bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string* value) {
    const Location loc = Locate(text, section, key);
    if (!loc.keyFound) return false;
    std::string_view v = loc.value;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    *value = std::string(v.substr(0, kMaxValueLength));
    return true;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    RequireSingleLine("section", section);
    RequireSingleLine("key", key);
    RequireSingleLine("value", value);
    if (section.find(']') != std::string_view::npos)
        throw std::invalid_argument("section must not contain ]");
    if (key.find('=') != std::string_view::npos) throw std::invalid_argument("key must not contain =");

    std::string keyLine(key);
    keyLine += '=';
    keyLine += value;

    const Location loc = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + keyLine.size() + section.size() + 8);
    if (loc.keyFound) {
        out.append(text.substr(0, loc.keyLine.begin));
        out.append(keyLine);
        out.append(text.substr(loc.keyLine.contentEnd));
    } else if (loc.sectionFound) {
        const Line& after = loc.lastFilled;
        out.append(text.substr(0, after.end));
        if (after.end == after.contentEnd) out.append(kLineEnd);  // it was the last line, without an end
        out.append(keyLine);
        out.append(kLineEnd);
        out.append(text.substr(after.end));
    } else {
        out.append(text);
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') out.append(kLineEnd);
        out += '[';
        out.append(section);
        out += ']';
        out.append(kLineEnd);
        out.append(keyLine);
        out.append(kLineEnd);
    }
    return out;
}

namespace {

class SystemClock : public BusyClock {
public:
    WaitClock::time_point Now() override { return WaitClock::now(); }
    void Sleep(std::chrono::milliseconds pause) override { WaitClock::Pause(pause); }
};

// The tries of one read or write at a busy file. The time from the first
// busy answer to the end comes off the document's budget, so the keys of one
// save share one wait.
class BusyTries {
public:
    BusyTries(BusyClock& clock, WaitClock::duration& left) : clock_(clock), left_(left) {}
    ~BusyTries() {
        if (!busy_) return;
        const auto used = clock_.Now() - since_;
        left_ = used >= left_ ? WaitClock::duration::zero() : left_ - used;
    }
    BusyTries(const BusyTries&) = delete;
    BusyTries& operator=(const BusyTries&) = delete;

    // After a busy answer: whether the wait is over.
    bool Spent() {
        const auto now = clock_.Now();
        if (!busy_) {
            busy_ = true;
            since_ = now;
        }
        return now - since_ >= left_;
    }
    void Pause() { clock_.Sleep(kBusyPause); }

private:
    BusyClock& clock_;
    WaitClock::duration& left_;
    bool busy_ = false;
    WaitClock::time_point since_;
};

}  // namespace

BusyClock& SystemBusyClock() {
    static SystemClock clock;
    return clock;
}

IniDocument::IniDocument(FilePath file, FileStore& store, TextDecoder decoder, BusyClock& clock)
    : file_(std::move(file)), store_(store), decoder_(decoder), clock_(clock) {}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view def) {
    // A writer in place could be half-way; when the lock does not come, the
    // file is read all the same, as the program did before it had one.
    const std::unique_ptr<FileLock> lock = store_.Lock(file_, clock_.Now() + kBusyWait);
    BusyTries busy(clock_, busyLeft_);
    // Without the lock, another writer may be at work: what it left is
    // read, not repaired.
    const bool repair = lock != nullptr;
    FileRead r = store_.ReadSettings(file_, repair);
    while (r.status == FileRead::Status::Busy && !busy.Spent()) {
        busy.Pause();
        r = store_.ReadSettings(file_, repair);
    }
    if (r.status != FileRead::Status::Ok) return std::string(def);
    const IniText t = DecodeIniText(r.bytes);
    lastRead_ = t.encoding;
    std::string value;
    if (FindIniValue(t.text, section, key, &value)) return value;
    return std::string(def);
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteKeys({KeyWrite{section, key, std::string(value)}});
}

void IniDocument::WriteKeys(const std::vector<KeyWrite>& keys) {
    const auto lockDeadline = clock_.Now() + kBusyWait;
    BusyTries busy(clock_, busyLeft_);
    for (;;) {
        WriteResult result = WriteResult::Failed;
        {
            const std::unique_ptr<FileLock> lock = store_.Lock(file_, lockDeadline);
            if (!lock) throw WriteRefused();
            // A missing file that a save cut off left copies of starts from the
            // newest whole one, which goes under the file's name.
            const FileRead r = store_.ReadSettings(file_, true);
            // A file that exists but cannot be read must not be replaced: its
            // other lines would be lost.
            if (r.status == FileRead::Status::Failed) throw WriteRefused();
            if (r.status == FileRead::Status::Busy) {
                result = WriteResult::Busy;
            } else {
                IniText t = DecodeIniText(r.bytes);
                std::string unused;
                for (const KeyWrite& k : keys)
                    if (!k.onlyIfPresent || FindIniValue(t.text, k.section, k.key, &unused))
                        t.text = SetIniValue(t.text, k.section, k.key, k.value);
                const std::string updated = EncodeIniText(t);
                result = store_.Replace(file_, updated);
                // A replacement denied throughout the wait: written in place,
                // as in a folder that takes no new file.
                if (result == WriteResult::Denied && busy.Spent()) result = WriteResult::NoReplacement;
                // A folder prepared to hold only this file: write the file itself.
                if (result == WriteResult::NoReplacement && r.status == FileRead::Status::Ok && !r.fromCopy)
                    result = store_.Overwrite(file_, updated);
                if (result == WriteResult::Done) store_.SweepCopies(file_);
            }
        }
        if (result == WriteResult::Done) return;
        if ((result != WriteResult::Busy && result != WriteResult::Denied) || busy.Spent())
            throw WriteRefused();
        busy.Pause();
    }
}

SettingsWriteError IniDocument::WriteRefused() const {
    return SettingsWriteError(file_, store_.FullPathText(file_));
}

std::string IniDocument::DisplayText(std::string_view raw) const {
    // Texts of a UTF-16 file are UTF-8 already.
    if (lastRead_ == IniEncoding::Utf16Le) return SettingsFile::DisplayText(raw);
    return decoder_ ? decoder_(raw) : SettingsFile::DisplayText(raw);
}

}  // namespace vesper
