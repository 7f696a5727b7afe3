#include "timesync/QuerySchedule.h"

#include <algorithm>

namespace vesper::timesync {

void QuerySchedule::Restart(std::int64_t now) {
    running_ = true;
    due_ = now;
    interval_ = kMinIntervalMs;
    retry_ = kMinIntervalMs;
}

void QuerySchedule::Stop() {
    running_ = false;
}

void QuerySchedule::Answered(std::int64_t now, bool rateKnown, bool agreed) {
    if (!running_) return;
    retry_ = kMinIntervalMs;
    interval_ = rateKnown && agreed ? std::min(interval_ * 2, kMaxIntervalMs) : kMinIntervalMs;
    due_ = now + interval_;
}

void QuerySchedule::Failed(std::int64_t now) {
    if (!running_) return;
    due_ = now + retry_;
    retry_ = std::min(retry_ * 2, kMaxIntervalMs);
}

void QuerySchedule::Deferred(std::int64_t now, std::int64_t waitMs) {
    if (!running_) return;
    due_ = now + std::max<std::int64_t>(waitMs, 0);
}

std::optional<std::int64_t> QuerySchedule::DueAt() const {
    if (!running_) return std::nullopt;
    return due_;
}

}  // namespace vesper::timesync
