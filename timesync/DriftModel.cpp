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
// An answer agrees with the line when it lies within this many of the
// line's spreads (its own scatter and the fit's, as the answers so far
// show them), or within the margin, which is far below anything a face shows.
constexpr double kAgreeSpreads = 4;
constexpr double kAgreeMargin = 1.0 * kTicksPerMillisecond;
// How fast a span's score forgets: each new miss counts this much.
constexpr double kScoreWeight = 0.05;
// A shorter span is taken only when its misses were clearly smaller.
constexpr double kShorterBy = 0.7;

// The offset's rate against PC time that a PC clock off by kMaxRate needs:
// one 500 ppm slow sees the server gain 500 / (1 - 0.0005) ppm on it.
constexpr double kMaxOffsetRate = DriftModel::kMaxRate / (1 - DriftModel::kMaxRate);

double UncertaintyOf(const Sample& s) {
    return std::max(static_cast<double>(s.uncertainty), kMinUncertainty);
}

// The rates that let one line pass within every answer's ±: each pair of
// answers bounds the slope, and a slope that every pair allows has such a
// line (the offsets that fit each answer overlap pairwise, so all overlap).
// Over samples[first..].
struct RateRange {
    double low = -kMaxOffsetRate;
    double high = kMaxOffsetRate;
    bool Empty() const { return low > high; }
};

RateRange FeasibleRates(const std::vector<Sample>& samples, std::size_t first) {
    RateRange r;
    for (std::size_t i = first; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            const double dt = static_cast<double>(samples[j].pcTime - samples[i].pcTime);
            const double dy = static_cast<double>(samples[j].offset - samples[i].offset);
            const double room = UncertaintyOf(samples[i]) + UncertaintyOf(samples[j]);
            if (dt == 0) {
                if (std::abs(dy) > room) return {1, 0};
                continue;
            }
            r.low = std::max(r.low, (dy - room) / dt);
            r.high = std::min(r.high, (dy + room) / dt);
        }
    }
    return r;
}

// A weighted least-squares line through samples[first..], weights 1/±²,
// times and offsets taken from the newest answer so that doubles keep every
// tick.
struct Regression {
    double sw = 0, mx = 0, my = 0, sxx = 0;
    double rate = 0;
    double scale2 = 0;  // the residuals' spread in units of the answers' ±, squared
    std::size_t n = 0;

    double At(double x) const { return my + rate * (x - mx); }
};

Regression Regress(const std::vector<Sample>& samples, std::size_t first) {
    Regression g;
    const Sample& last = samples.back();
    const auto x = [&](const Sample& s) { return static_cast<double>(s.pcTime - last.pcTime); };
    const auto y = [&](const Sample& s) { return static_cast<double>(s.offset - last.offset); };
    const auto w = [](const Sample& s) { return 1 / (UncertaintyOf(s) * UncertaintyOf(s)); };
    double sx = 0, sy = 0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        g.sw += w(samples[i]);
        sx += w(samples[i]) * x(samples[i]);
        sy += w(samples[i]) * y(samples[i]);
    }
    g.mx = sx / g.sw;
    g.my = sy / g.sw;
    double sxy = 0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        const double dx = x(samples[i]) - g.mx, dy = y(samples[i]) - g.my;
        g.sxx += w(samples[i]) * dx * dx;
        sxy += w(samples[i]) * dx * dy;
    }
    g.rate = g.sxx > 0 ? sxy / g.sxx : 0;
    g.n = samples.size() - first;
    double sr = 0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        const double r = y(samples[i]) - g.At(x(samples[i]));
        sr += w(samples[i]) * r * r;
    }
    g.scale2 = g.n > 2 ? sr / static_cast<double>(g.n - 2) : 0;
    return g;
}

// A line through samples[first..]: the regression's, its rate kept within
// the rates that fit every answer's ±.
struct LineFit {
    Regression g;
    RateRange range;
    double rate = 0;
    double at = 0;  // the line at the newest answer, from its offset
};

LineFit FitFrom(const std::vector<Sample>& samples, std::size_t first) {
    LineFit f;
    f.g = Regress(samples, first);
    f.range = FeasibleRates(samples, first);
    f.rate = f.range.Empty() ? f.g.rate : std::clamp(f.g.rate, f.range.low, f.range.high);
    f.at = f.g.my - f.rate * f.g.mx;
    return f;
}

// The first answer within `span` of the newest (0: all), leaving at least
// the newest `keep`.
std::size_t FirstWithin(const std::vector<Sample>& samples, Ticks span, std::size_t keep) {
    std::size_t first = 0;
    if (span == 0) return first;
    const Ticks newest = samples.back().pcTime;
    while (samples.size() - first > keep && newest - samples[first].pcTime > span) ++first;
    return first;
}

}  // namespace

void DriftModel::Reset(bool keepRate) {
    const double carried = !keepRate ? 0.0 : RateKnown() ? line_.rate : carriedRate_;
    samples_.clear();
    first_ = 0;
    for (double& score : score_) score = 0;
    outliersInARow_ = 0;
    carriedRate_ = carried;
    line_ = {};
    rateUncertainty_ = kUnknownRateTolerance;
    bound_ = 0;
    spread_ = {};
}

DriftModel::Added DriftModel::Add(const Sample& sample) {
    if (samples_.empty()) {
        samples_.push_back(sample);
        Fit();
        return Added::First;
    }
    // An answer from before the newest one: the PC's clock went back.
    if (sample.pcTime < samples_.back().pcTime) return StartAgain(sample);

    Ticks bestRoundTrip = samples_.front().roundTrip;
    for (const Sample& s : samples_) bestRoundTrip = std::min(bestRoundTrip, s.roundTrip);
    if (sample.roundTrip > 2 * bestRoundTrip + kOutlierMargin && outliersInARow_ < kMaxOutliersInARow) {
        ++outliersInARow_;
        return Added::Outlier;
    }
    outliersInARow_ = 0;

    const bool agreed = Agrees(sample);
    // How well each span's line foretold this answer.
    if (samples_.size() >= 2) {
        for (int c = 0; c < kSpans; ++c) {
            const LineFit f = FitFrom(samples_, FirstWithin(samples_, kSpan[c], kSamplesForRate));
            const double x = static_cast<double>(sample.pcTime - samples_.back().pcTime);
            const double miss =
                static_cast<double>(sample.offset - samples_.back().offset) - (f.at + f.rate * x);
            score_[c] = (1 - kScoreWeight) * score_[c] + kScoreWeight * miss * miss;
        }
    }
    samples_.push_back(sample);
    if (samples_.size() > kMaxSamples) samples_.erase(samples_.begin());
    // The span that foretold best (the longest of equals), among those whose
    // answers one line can pass through. None: the PC's clock was stepped,
    // or its rate changed further than the answers' ± allow.
    int best = -1;
    for (int c = 0; c < kSpans; ++c) {
        if (best >= 0 && score_[c] >= kShorterBy * score_[best]) continue;
        if (!FeasibleRates(samples_, FirstWithin(samples_, kSpan[c], kSamplesForRate)).Empty()) best = c;
    }
    if (best < 0) {
        samples_.pop_back();
        return StartAgain(sample);
    }
    first_ = FirstWithin(samples_, kSpan[best], kSamplesForRate);
    Fit();
    return agreed ? Added::Fitted : Added::Refitted;
}

DriftModel::Added DriftModel::StartAgain(const Sample& sample) {
    // The PC's crystal is the same, so the rate learnt so far is the best
    // guess until the next answer.
    Reset(true);
    samples_.push_back(sample);
    Fit();
    return Added::Restarted;
}

bool DriftModel::Agrees(const Sample& sample) const {
    const double miss = std::abs(static_cast<double>(sample.offset - OffsetAt(sample.pcTime)));
    if (miss <= kAgreeMargin) return true;
    // Too few answers to know their scatter: whatever the ± allow.
    if (spread_.n < 3 || spread_.sxx <= 0) return true;
    const double x = static_cast<double>(sample.pcTime - line_.reference) - spread_.mx;
    const double u = UncertaintyOf(sample);
    const double variance = spread_.scale2 * (1 / spread_.sw + x * x / spread_.sxx + u * u);
    return miss <= kAgreeSpreads * std::sqrt(variance) + kAgreeMargin;
}

void DriftModel::Fit() {
    const Sample& last = samples_.back();
    if (samples_.size() == 1) {
        line_ = {last.pcTime, last.offset, carriedRate_};
        rateUncertainty_ = kUnknownRateTolerance;
        bound_ = UncertaintyOf(last);
        spread_ = {};
        return;
    }
    const LineFit f = FitFrom(samples_, first_);
    const double rate = f.rate, at = f.at;
    // Every answer bounds the line: the true line lay within its ± then, and
    // has moved from ours since by at most the rate's uncertainty times the
    // time between; the tightest of these is the line's ± now.
    rateUncertainty_ = std::max(rate - f.range.low, f.range.high - rate) + kRateWander;
    double bound = std::numeric_limits<double>::max();
    for (std::size_t i = first_; i < samples_.size(); ++i) {
        const Sample& s = samples_[i];
        const double x = static_cast<double>(s.pcTime - last.pcTime);
        const double residual = static_cast<double>(s.offset - last.offset) - (at + rate * x);
        bound = std::min(bound, std::abs(residual) + UncertaintyOf(s) + std::abs(x) * rateUncertainty_);
    }
    line_ = {last.pcTime, last.offset + std::llround(at), rate};
    bound_ = bound;
    spread_ = {f.g.sw, f.g.mx, f.g.sxx, f.g.scale2, f.g.n};
}

bool DriftModel::RateKnown() const {
    return Count() >= kSamplesForRate;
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
