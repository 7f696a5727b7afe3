// What the clock knows of the true time between answers: the offset of the
// server's clock from the PC's as a line against PC time, learnt from the
// recent answers the way an NTP client learns its own clock, but without
// ever touching the PC's clock. Portable arithmetic, no system call.
//
// The line is a weighted least-squares fit of the answers' offsets against
// their PC times, each answer weighted by 1/±² (its round trip's half plus
// the server's root distance). An answer whose round trip is far above the
// best recent one is left out of the fit. A PC's crystal warms and cools,
// and its rate with it: the fit spans the last hour, two, four or all the
// answers kept, whichever foretold the recent answers best. The ± of the
// line is a bound, as an answer's own ± is: every answer says the true
// offset at its PC time lay within its ±, and the rates that fit every pair
// of answers bound the rate.
// A PC clock runs at most 500 ppm off; answers that need more, or one that
// lies outside what the line allows, mean the PC's clock was stepped or its
// rate changed: the model starts again from that answer, keeping the rate
// it had learnt until the next answer (the crystal is the same).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "timesync/Sntp.h"

namespace vesper::timesync {

// One query's answer as the model takes it.
struct Sample {
    Ticks pcTime = 0;       // the middle of the exchange on the PC's clock
    Ticks offset = 0;       // server minus PC
    Ticks roundTrip = 0;    // the exchange's round trip
    Ticks uncertainty = 0;  // Uncertainty(measurement): how far the true offset may lie either way
};

class DriftModel {
public:
    enum class Added {
        First,      // the first answer since a start or a reset
        Fitted,     // in the fit, where the line said it would be
        Refitted,   // in the fit, but further off the line than its scatter allows: the rate is moving
        Outlier,    // round trip far above the best recent one: not in the fit
        Restarted,  // no line fits it and the others (a step of the PC's clock): started again from it
    };
    // The offset at PC time t is offset + rate * (t - reference); rate in
    // seconds per second (5e-4 is 500 ppm: the server's clock gains on the PC's).
    struct Line {
        Ticks reference = 0;
        Ticks offset = 0;
        double rate = 0;
    };

    static constexpr double kMaxRate = 500e-6;
    // RFC 5905's frequency tolerance: how fast the ± grows while no rate is known.
    static constexpr double kUnknownRateTolerance = 15e-6;
    // How far a PC's crystal may wander from a rate once learnt (chrony's
    // default maximum clock error): added to the learnt rate's uncertainty.
    static constexpr double kRateWander = 1e-6;
    // The answers kept; older ones drop out.
    static constexpr std::size_t kMaxSamples = 24;
    // The spans the fit may cover (0: every answer kept); each takes at least
    // the newest kSamplesForRate answers, whatever their age.
    static constexpr int kSpans = 4;
    static constexpr Ticks kSpan[kSpans] = {0, 4 * 3600 * kTicksPerSecond, 2 * 3600 * kTicksPerSecond,
                                            3600 * kTicksPerSecond};
    // The answers in the fit after which the rate counts as known.
    static constexpr std::size_t kSamplesForRate = 4;

    Added Add(const Sample& sample);
    // Forgets every answer. `keepRate`: a change of the PC's time or a
    // resume leaves its crystal as it was, so the rate learnt so far (if
    // known) stays the line's rate until the next answer's fit.
    void Reset(bool keepRate = false);

    bool Empty() const { return samples_.empty(); }
    // Enough answers in the fit (kSamplesForRate) for the schedule to trust
    // the rate with longer intervals.
    bool RateKnown() const;
    // The answers in the fit (outliers are not counted).
    std::size_t Count() const { return samples_.size() - first_; }

    Line Current() const { return line_; }
    Ticks OffsetAt(Ticks pcTime) const;
    // How far the true offset at pcTime may lie from OffsetAt either way:
    // the line's own ± at its last answer plus the rate's uncertainty times
    // the time since (15 ppm while only one answer is known).
    Ticks UncertaintyAt(Ticks pcTime) const;
    // How far the rate may lie from the line's, in seconds per second (with
    // one answer: the unknown-rate tolerance).
    double RateUncertainty() const { return rateUncertainty_; }
    // The PC time of the newest fitted answer (0 while empty).
    Ticks LastAnswerAt() const { return samples_.empty() ? 0 : samples_.back().pcTime; }

private:
    void Fit();
    Added StartAgain(const Sample& sample);
    bool Agrees(const Sample& sample) const;

    std::vector<Sample> samples_;  // answers taken, oldest first
    std::size_t first_ = 0;        // the first of them in the fit
    double score_[kSpans] = {};    // each span's recent squared misses, decaying
    std::size_t outliersInARow_ = 0;
    double carriedRate_ = 0;  // the rate of a single answer's line
    Line line_;
    double rateUncertainty_ = kUnknownRateTolerance;
    double bound_ = 0;  // the line's ± at its reference, in ticks
    // The fit's scatter, for telling an answer that agrees from one that
    // does not (times from the reference, in ticks).
    struct Spread {
        double sw = 0, mx = 0, sxx = 0, scale2 = 0;
        std::size_t n = 0;
    } spread_;
};

}  // namespace vesper::timesync
