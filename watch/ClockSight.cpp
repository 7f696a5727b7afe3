#include "watch/ClockSight.h"

namespace vesper {

SightChange ClockSight::Set(bool& flag, bool value) noexcept {
    const bool before = Seen();
    flag = value;
    const bool after = Seen();
    if (before == after) return SightChange::None;
    return after ? SightChange::Regained : SightChange::Lost;
}

std::optional<bool> SessionLockedFromFlags(std::int32_t flags, bool swapped) noexcept {
    constexpr std::int32_t kLock = 0, kUnlock = 1;
    if (flags != kLock && flags != kUnlock) return std::nullopt;
    const bool lockFlag = flags == kLock;
    return swapped ? !lockFlag : lockFlag;
}

bool RegistrationRetry::Failed(std::uint32_t error) noexcept {
    if (error != RpcInvalidBinding || retries_ >= MaxRetries) return false;
    ++retries_;
    return true;
}

void StartTenthsAfresh(ClockState& state) noexcept {
    // No corrected second equals this, as at start.
    state.LastSecond = -999;
    state.TenthCount = 0;
}

}  // namespace vesper
