#include "mainwindow/ClockName.h"

#include <cstdlib>

#include "texts/Texts.h"

namespace vesper {

namespace {
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

std::string TwoDigits(int n) {
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}
}  // namespace

ClockWords WordsOf(const CorrectedTime& shown, const ClockState& state, std::int64_t utc) noexcept {
    const std::int64_t seconds = (std::int64_t{shown.Hour} * 60 + shown.Minute) * 60 + shown.Second;
    const std::int64_t ofDay = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    const std::int64_t whole = (std::int64_t{state.HourOffset} * 60 + state.MinOffset) * 60 + state.SecOffset;
    // The shift to the nearest second, halves away from zero.
    const std::int64_t shift = ShiftAt(state.Shift, utc);
    const std::int64_t half = shift < 0 ? -kTicksPerSecond / 2 : kTicksPerSecond / 2;
    return {static_cast<std::int32_t>(ofDay / 60), whole + (shift + half) / kTicksPerSecond};
}

std::string ClockTimeText(const ClockWords& words) {
    return Fill(TextId::ClockNameTime,
                {std::to_string(words.MinuteOfDay / 60), TwoDigits(words.MinuteOfDay % 60)});
}

std::string ClockNameText(const ClockWords& words) {
    const std::string time = ClockTimeText(words);
    if (words.CorrectionSeconds == 0) return time;
    const std::int64_t magnitude = std::llabs(words.CorrectionSeconds);
    const std::int64_t parts[] = {magnitude / 3600, magnitude / 60 % 60, magnitude % 60};
    constexpr TextId kUnits[] = {TextId::CorrectionHours, TextId::CorrectionMinutes,
                                 TextId::CorrectionSeconds};
    std::string amount;
    for (int i = 0; i < 3; ++i)
        if (parts[i] != 0) amount += Fill(kUnits[i], {std::to_string(parts[i])});
    while (!amount.empty() && amount.back() == ' ') amount.pop_back();
    return Fill(TextId::ClockNameCorrected, {time, words.CorrectionSeconds < 0 ? "-" : "+", amount});
}

int WeekdayOf(int year, int month, int day) noexcept {
    // Sakamoto's method.
    static constexpr int kMonthStarts[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) --year;
    const int w = (year + year / 4 - year / 100 + year / 400 + kMonthStarts[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

std::string TrayTipAt(const ClockWords& words, int year, int month, int day) {
    constexpr TextId kWeekdays[] = {TextId::WeekdaySunday,    TextId::WeekdayMonday,   TextId::WeekdayTuesday,
                                    TextId::WeekdayWednesday, TextId::WeekdayThursday, TextId::WeekdayFriday,
                                    TextId::WeekdaySaturday};
    const std::string date = Fill(TextId::TrayTipDate, {std::to_string(month), std::to_string(day),
                                                        Utf8Text(kWeekdays[WeekdayOf(year, month, day)])});
    return Fill(TextId::TrayTipNow, {ClockTimeText(words), date, Utf8Text(TextId::TrayTip)});
}

}  // namespace vesper
