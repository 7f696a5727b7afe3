// The program's texts in English, for every display language but Japanese.
// The access letters are the Japanese items' own, so keyboard habits and
// written instructions carry over from one language to the other; where the
// letter is in no word of the item, it follows in brackets as in Japanese.
// Names (kName) are the Japanese table's, letter for letter.
#include "texts/TextTable.h"

namespace vesper {

namespace {
using texts::Entry;
using enum TextId;

constexpr Entry kEnglish[] = {
    {ApplicationTitle, "Vesperdial", texts::kName},
    {ClockWindowText, "Vesper", texts::kName},
    {InfoCaption, "Vesper", texts::kName},
    {VersionCaption, "Pixlune", texts::kName},
    // The maker, "Vesperdial開発", in Latin letters.
    {TrayTip, "Vesperdial  (C) 2026 Vesperdial Dev."},
    {Author, "(C) 2026 Vesperdial Dev."},
    {VersionTitle, "Vesperdial V%1"},
    {VersionAbout,
     "\n"
     "♪ A simple see-through analog clock that floats on the desktop.\n"
     "\n"
     "Put Vesperdial.exe in any folder and start it: nothing to install.\n"
     "Its settings file (Vesperdial.ini) is made beside it when it closes.\n"
     "\n"
     "The right-click menu chooses the colour of the numerals and hands.\n"
     "The seconds, minutes and hours shown can be corrected, which helps\n"
     "standard users who may not change the PC's own clock.\n"
     "\n"
     "Made with C++ and the Win32 API. Runs on Windows 10 / 11.\n"
     "\n"
     "\"Vesperdial\" is free software. You may pass it on freely."},
    {VersionHistory,
     "\n"
     "[History]\n"
     "2026/09/01 V1.0 The first trial version.\n"
     "2026/10/04 V1.1 Fixed the wheel changing the face's colour.\n"
     "                The second hand takes the chosen numeral and hand\n"
     "                colour instead of red.\n"
     "2026/11/08 V1.2 Added corrections of the seconds, minutes and hours.\n"
     "2026/12/13 V1.3 Added transparent/opaque and show/hide."},
    {NoLayeredWindows, "This system has no see-through windows!"},
    {ClockRunsForAnotherUser, "The Vesperdial of this folder is already running for another user."},

    {MenuTransparency, "Transparent/opaque"},
    {MenuSettings, "&Settings"},
    {MenuColour, "&Colour of numerals and hands"},
    {MenuSize, "Si&ze"},
    {MenuSize75, "&75 %"},
    {MenuSize100, "&100 %"},
    {MenuSize150, "1&50 %"},
    {MenuSize200, "&200 %"},
    {MenuLock, "&Lock in place"},
    {MenuShowHide, "Show/&hide"},
    {MenuVersion, "&Version and help"},
    {MenuExit, "E&xit Vesperdial"},

    {SettingsCaption, "Vesperdial settings"},
    {SecondsCorrection, "Sec."},
    {MinutesCorrection, "Min."},
    {HoursCorrection, "Hours"},
    {SecondsUnit, "s"},
    {MinutesUnit, "min"},
    {HoursUnit, "h"},
    {ResetSeconds, "Zero s (&B)"},
    {ResetMinutes, "Zero min (&F)"},
    {ResetHours, "Zero h (&J)"},
    {AskTimeServer, "Set from a time server (&N)"},
    {AskAutomatically, "Set &automatically"},
    {StartWithWindows, "Open when &Windows starts"},
    {StayOutOfFullScreen, "Never over full-screen apps (&G)"},

    {ServerSays, "%1: %2"},
    {NameNotFound, "name not found"},
    {NoAnswer, "no answer"},
    {InvalidAnswer, "not a valid answer"},
    {NotSynchronised, "its clock is not synchronized"},
    {NotSynchronisedKiss, "its clock is not synchronized (%1)"},
    {RateLimited, "refused: too many queries (RATE)"},
    {Refused, "the query was refused (%1)"},
    {WaitSeconds, "wait %1 s more"},
    {SkippedRefused, "not asked: it refused before"},
    {UnknownFailure, "unknown failure"},
    {Querying, "Asking the time server…"},
    {NoServer, "No time server is set"},
    {NoNetwork, "The network cannot be used"},
    {OffsetHours, "%1 h "},
    {OffsetMinutes, "%1 min "},
    {OffsetSeconds, "%1.%2 s"},
    {AlreadyRight, "%1: the time is right (off %2, error ±%3 ms)"},
    {Answered, "From %1: %2 (round trip %3 ms, error ±%4 ms)"},
    {TooFar, "%1: an offset of %2 cannot be corrected"},
    {AlreadyRightAt, "%1: the time is right (off %2, answer at %3, error ±%4 ms)"},
    {AnsweredAt, "From %1: %2 (answer at %3, error ±%4 ms)"},
    {AnswerTime, "%1:%2"},
    {FarOffset, "%1%2 d %3 h"},

    {ClockNameTime, "%1:%2"},
    {ClockNameCorrected, "%1, corrected %2%3"},
    {CorrectionHours, "%1 h "},
    {CorrectionMinutes, "%1 min "},
    {CorrectionSeconds, "%1 s "},
    {TrayTipNow, "%1  %2\n%3"},
    {TrayTipDate, "%3 %1/%2"},
    {WeekdaySunday, "Sun"},
    {WeekdayMonday, "Mon"},
    {WeekdayTuesday, "Tue"},
    {WeekdayWednesday, "Wed"},
    {WeekdayThursday, "Thu"},
    {WeekdayFriday, "Fri"},
    {WeekdaySaturday, "Sat"},

    {ColourNotInteger, "'%1' is not an integer"},
    {SettingsNotWritable, "Cannot write to %1"},
    {StartupLocked,
     "\"Open when Windows starts\" could not be changed: "
     "this PC's administrator does not let it change."},
    {StartupFailed, "\"Open when Windows starts\" could not be changed (error %1)."},
    {CallFailed, "%1 failed (%2)"},
    {CallFailedBecause, "%1 failed (%2): %3"},
    {UnexpectedError, "Unexpected error"},
};
static_assert(texts::Complete(kEnglish), "every TextId once, in order");

constexpr auto kColumns = texts::MakeColumns<texts::PoolSize(kEnglish)>(kEnglish);
constexpr TextTable kTable = texts::TableOf(kColumns);
}  // namespace

const TextTable& EnglishTexts() {
    return kTable;
}

}  // namespace vesper
