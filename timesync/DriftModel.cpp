#include "timesync/DriftModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesper::timesync {

namespace {

// No answer is taken as better than the PC clock's own resolution (the
// system's precise time counts in 100 ns), so that no weight is infinite.
constexpr double kMinUncertainty = 100.0;
// A round trip above twice the best one kept, plus this, is an outlier: its
// answer went through a queue somewhere and says little.
constexpr Ticks kOutlierMargin = 2 * kTicksPerMillisecond;
// After this many outliers in a row the path itself has become slower, and
// the next answer is taken as it is.
constexpr std::size_t kMaxOutliersInARow = 3;

double UncertaintyOf(const Sample& s) {
    return std::max(static_cast<double>(s.uncertainty), kMinUncertainty);
}

// The rates that let one line pass within every answer's ±, within what a PC clock off by kMaxRate needs: for
// a line, each pair of answers bounds its slope, and a slope that every pair allows has such a line. The
// offset's rate against PC time: a PC clock 500 ppm slow sees the server gain 500 / (1 - 0.0005) ppm on it.
constexpr double kMaxOffsetRate = DriftModel::kMaxRate / (1 - DriftModel::kMaxRate);

struct RateRange {
    double low = -kMaxOffsetRate;
    double high = kMaxOffsetRate;
    bool Empty() const { return low > high; }
};

RateRange FeasibleRates(const std::vector<Sample>& samples) {
    RateRange r;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            const double dt = static_cast<double>(samples[j].pcTime - samples[i].pcTime);
            const double dy = static_cast<double>(samples[j].offset - samples[i].offset);
            const double room = UncertaintyOf(samples[i]) + UncertaintyOf(samples[j]);
            if (dt == 0) {
                if (std::abs(dy) > room) return {1, 0};
                continue;
            }
            double lo = (dy - room) / dt, hi = (dy + room) / dt;
            if (lo > hi) std::swap(lo, hi);
            r.low = std::max(r.low, lo);
            r.high = std::min(r.high, hi);
        }
    }
    return r;
}

}  // namespace

void DriftModel::Reset() {
    samples_.clear();
    outliersInARow_ = 0;
    carriedRate_ = 0;
    line_ = {};
    rateUncertainty_ = kUnknownRateTolerance;
    bound_ = 0;
}

bool DriftModel::Consistent() const {
    return !FeasibleRates(samples_).Empty();
}

DriftModel::Added DriftModel::Add(const Sample& sample) {
    if (samples_.empty()) {
        samples_.push_back(sample);
        Fit();
        return Added::First;
    }
    // An answer from before the newest one: the PC's clock went back.
    if (sample.pcTime < samples_.back().pcTime) {
        const double rate = RateKnown() ? line_.rate : 0.0;
        Reset();
        carriedRate_ = rate;
        samples_.push_back(sample);
        Fit();
        return Added::Restarted;
    }
    Ticks bestRoundTrip = samples_.front().roundTrip;
    for (const Sample& s : samples_) bestRoundTrip = std::min(bestRoundTrip, s.roundTrip);
    if (sample.roundTrip > 2 * bestRoundTrip + kOutlierMargin && outliersInARow_ < kMaxOutliersInARow) {
        ++outliersInARow_;
        return Added::Outlier;
    }
    outliersInARow_ = 0;

    samples_.push_back(sample);
    if (samples_.size() > kMaxSamples) samples_.erase(samples_.begin());
    if (Consistent()) {
        Fit();
        return Added::Fitted;
    }
    // No line within ±500 ppm passes every answer: the PC's clock was
    // stepped, or its rate changed. Start again from this answer; the PC's
    // crystal is the same, so the rate learnt so far is the best guess
    // until the next answer.
    const double rate = RateKnown() ? line_.rate : 0.0;
    samples_.erase(samples_.begin(), samples_.end() - 1);
    carriedRate_ = rate;
    Fit();
    return Added::Restarted;
}

void DriftModel::Fit() {
    const Sample& last = samples_.back();
    if (samples_.size() == 1) {
        line_ = {last.pcTime, last.offset, carriedRate_};
        rateUncertainty_ = kUnknownRateTolerance;
        bound_ = UncertaintyOf(last);
        return;
    }
    // Weighted least squares of offset against PC time, both taken from the
    // newest answer so that doubles keep every tick.
    double sw = 0, sx = 0, sy = 0;
    for (const Sample& s : samples_) {
        const double u = UncertaintyOf(s), w = 1 / (u * u);
        sw += w;
        sx += w * static_cast<double>(s.pcTime - last.pcTime);
        sy += w * static_cast<double>(s.offset - last.offset);
    }
    const double mx = sx / sw, my = sy / sw;
    double sxx = 0, sxy = 0;
    for (const Sample& s : samples_) {
        const double u = UncertaintyOf(s), w = 1 / (u * u);
        const double dx = static_cast<double>(s.pcTime - last.pcTime) - mx;
        const double dy = static_cast<double>(s.offset - last.offset) - my;
        sxx += w * dx * dx;
        sxy += w * dx * dy;
    }
    const RateRange range = FeasibleRates(samples_);
    double rate = sxx > 0 ? sxy / sxx : 0;
    rate = std::clamp(rate, range.low, range.high);
    const double at = my - rate * mx;  // the line at the newest answer

    // Every answer bounds the line: the true line lay within its ± then, and
    // has moved from ours since by at most the rate's uncertainty times the
    // time between; the tightest of these is the line's ± now.
    rateUncertainty_ = std::max(rate - range.low, range.high - rate) + kRateWander;
    double bound = std::numeric_limits<double>::max();
    for (const Sample& s : samples_) {
        const double x = static_cast<double>(s.pcTime - last.pcTime);
        const double residual = static_cast<double>(s.offset - last.offset) - (at + rate * x);
        bound = std::min(bound, std::abs(residual) + UncertaintyOf(s) + std::abs(x) * rateUncertainty_);
    }
    line_ = {last.pcTime, last.offset + std::llround(at), rate};
    bound_ = bound;
}

bool DriftModel::RateKnown() const {
    return samples_.size() >= kSamplesForRate;
}

Ticks DriftModel::OffsetAt(Ticks pcTime) const {
    if (samples_.empty()) return 0;
    return line_.offset + std::llround(line_.rate * static_cast<double>(pcTime - line_.reference));
}

Ticks DriftModel::UncertaintyAt(Ticks pcTime) const {
    if (samples_.empty()) return 0;
    const double age = std::abs(static_cast<double>(pcTime - line_.reference));
    return static_cast<Ticks>(std::ceil(bound_ + rateUncertainty_ * age));
}

}  // namespace vesper::timesync
