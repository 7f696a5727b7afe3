// Every text the user sees, looked up by name: captions, menu items,
// messages, status lines, the version text and error reports. The words
// themselves live in one table per language (Japanese.cpp, English.cpp),
// UTF-8, each with its UTF-16 form made by the compiler, so a lookup costs
// an index and nothing is read or converted at start.
//
// A pattern's fill-ins are %1 to %9 (Fill), so a language may put them in
// its own order. A new language is a table beside Japanese.cpp (the same
// names, in the same order: the compiler checks) and a UseTexts call where
// the program starts, before the first window is made.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vesper {

enum class TextId : std::uint16_t {
    // The application's title: message boxes' caption, the information window.
    ApplicationTitle,
    // The clock window's text (never shown: it has no caption bar; Alt+Tab
    // and accessibility tools find the window by it) and the information
    // window's caption.
    ClockWindowText,
    InfoCaption,
    // The version window's caption.
    VersionCaption,
    // The face's hint and the tray icon's tip, within the 63 code-page-932
    // bytes a tray tip holds.
    TrayTip,
    // The one credit line: the information window and the version memo.
    Author,
    // The version memo: its first line (%1: the version), the text before
    // the credit, the history after it (lines apart by "\n").
    VersionTitle,
    VersionAbout,
    VersionHistory,
    // Shown when the system has no layered windows; the program then ends.
    NoLayeredWindows,
    // Shown to a start of another user of the session (Run as another
    // user) while the clock of the same folder runs; that start then ends.
    ClockRunsForAnotherUser,

    // The popup menu.
    MenuTransparency,
    MenuSettings,
    MenuColour,
    // The size submenu and its four sizes.
    MenuSize,
    MenuSize75,
    MenuSize100,
    MenuSize150,
    MenuSize200,
    // Checked while a drag by the face leaves the clock where it is.
    MenuLock,
    MenuShowHide,
    MenuVersion,
    MenuExit,

    // The settings dialog.
    SettingsCaption,
    SecondsCorrection,
    MinutesCorrection,
    HoursCorrection,
    SecondsUnit,
    MinutesUnit,
    HoursUnit,
    ResetSeconds,
    ResetMinutes,
    ResetHours,
    AskTimeServer,
    AskAutomatically,
    StartWithWindows,
    // Alt+F is ResetMinutes': this box has G.
    StayOutOfFullScreen,

    // The time server's status line.
    ServerSays,  // %1: the server, %2: what became of it (one of the next nine)
    NameNotFound,
    NoAnswer,
    InvalidAnswer,
    NotSynchronised,
    NotSynchronisedKiss,  // %1: the kiss code
    RateLimited,
    Refused,      // %1: the kiss code
    WaitSeconds,  // %1: seconds
    SkippedRefused,
    UnknownFailure,
    Querying,
    NoServer,
    NoNetwork,
    // An offset's parts after its sign; %1: a number.
    OffsetHours,
    OffsetMinutes,
    OffsetSeconds,  // %1: seconds, %2: milliseconds (three digits)
    // %1: the server, %2: the offset, %3: the error bound in ms.
    AlreadyRight,
    // %1: the server, %2: the offset, %3: the round trip in ms, %4: the
    // error bound in ms.
    Answered,
    TooFar,     // %1: the server, %2: the offset (FarOffset)
    // The standing answer as of now. %1: the server, %2: the offset now,
    // %3: when the answer came (AnswerTime), %4: the error bound now in ms.
    AlreadyRightAt,
    AnsweredAt,
    AnswerTime,  // %1: hours 0..23, %2: minutes, two digits
    FarOffset,  // %1: the sign, %2: days, %3: hours

    // What a screen reader reads for the clock window: the shown time
    // (%1: hours 0..23, %2: minutes, two digits), and with a correction
    // (%1: that time, %2: the sign, %3: CorrectionHours.. joined) the two.
    ClockNameTime,
    ClockNameCorrected,
    // A correction's parts after its sign, %1: a number; a trailing space
    // of the last part is dropped.
    CorrectionHours,
    CorrectionMinutes,
    CorrectionSeconds,
    // The tray tip while the pointer or the keyboard rests on the icon:
    // %1: the shown time (ClockNameTime), %2: the date (TrayTipDate), %3:
    // the tip (TrayTip). Within the tip's bytes (kTrayTipBytes) at the
    // longest date.
    TrayTipNow,
    // %1: the month 1..12, %2: the day 1..31, %3: the weekday (WeekdaySunday..).
    TrayTipDate,
    WeekdaySunday,
    WeekdayMonday,
    WeekdayTuesday,
    WeekdayWednesday,
    WeekdayThursday,
    WeekdayFriday,
    WeekdaySaturday,

    // Error reports.
    ColourNotInteger,     // %1: the settings file's text
    SettingsNotWritable,  // %1: the settings file's full path
    StartupLocked,
    StartupFailed,        // %1: the error code
    CallFailed,           // %1: the call, %2: the error code
    CallFailedBecause,    // %1: the call, %2: the error code, %3: the system's words
    UnexpectedError,

    Count
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);

// A UTF-16 code unit: wchar_t where it is one (Windows), char16_t elsewhere.
using TextUnit = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

// One language's texts: UTF-8 and UTF-16, by TextId, each UTF-16 text ending
// in a NUL.
struct TextTable {
    const std::string_view* utf8;
    const TextUnit* utf16;
    const std::uint16_t* utf16Starts;  // kTextCount + 1 offsets into utf16
    const bool* names = nullptr;       // by TextId: a name, never translated
};

// The table the program speaks from; Japanese until UseTexts chooses another
// (UseLanguage in texts/Language.h chooses a whole language pack).
const TextTable& JapaneseTexts();
const TextTable& EnglishTexts();
void UseTexts(const TextTable& table) noexcept;

// A text in the chosen language.
std::string_view Utf8Text(TextId id) noexcept;
std::basic_string_view<TextUnit> Utf16Text(TextId id) noexcept;  // NUL after its end
#ifdef _WIN32
inline std::wstring_view WideText(TextId id) noexcept {
    return Utf16Text(id);
}
#endif

// A pattern with %1..%9 replaced by the fill-ins (a % before anything else
// stays as it is).
std::string Fill(TextId pattern, std::initializer_list<std::string_view> fillIns);
std::string Fill(TextId pattern, const std::vector<std::string>& fillIns);

// An error the user is told of. It carries what went wrong, a pattern and
// its fill-ins; the words are chosen where it is shown (ShownText). what()
// is for debuggers: the pattern's number and the fill-ins.
class UserError : public std::runtime_error {
public:
    UserError(TextId kind, std::vector<std::string> fillIns);
    TextId Kind() const noexcept { return kind_; }
    const std::vector<std::string>& FillIns() const noexcept { return fillIns_; }

private:
    TextId kind_;
    std::vector<std::string> fillIns_;
};

// The error's text in the chosen language (UTF-8).
std::string ShownText(const UserError& error);

}  // namespace vesper
