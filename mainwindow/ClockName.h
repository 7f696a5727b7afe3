// The clock in words, for those who cannot see the face: the name a screen
// reader reads for the clock window, and the tray tip while the pointer
// rests on the icon (portable).
#pragma once

#include <cstdint>
#include <string>

#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"

namespace vesper {

// The shown time and its correction as whole seconds, the unit the words
// use. Two readings with equal words have equal keys.
struct ClockWords {
    std::int32_t MinuteOfDay = 0;        // 0..1439, of the shown time
    std::int64_t CorrectionSeconds = 0;  // shown minus the PC's, rounded
    friend bool operator==(const ClockWords&, const ClockWords&) = default;
};

// What a frame shows: `shown` as the face draws it (its fields may run past
// their ranges, and wrap into the day), and how far ahead of the PC's clock
// it runs at PC time `utc` (the state's corrections and shift).
ClockWords WordsOf(const CorrectedTime& shown, const ClockState& state, std::int64_t utc) noexcept;

// "10時08分", or with a correction "10時08分 (+1分41秒 補正)" (in the chosen
// language's words).
std::string ClockTimeText(const ClockWords& words);
std::string ClockNameText(const ClockWords& words);

// The day of the week of a date of the Gregorian calendar, 0 for Sunday.
int WeekdayOf(int year, int month, int day) noexcept;

// The tray tip at rest: the shown time and the date before the plain tip.
std::string TrayTipAt(const ClockWords& words, int year, int month, int day);

}  // namespace vesper
