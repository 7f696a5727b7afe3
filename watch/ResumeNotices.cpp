#include "watch/ResumeNotices.h"

namespace vesper {

bool ResumeNotices::Take(PowerNotice notice, std::int64_t nowMs) noexcept {
    if (notice == PowerNotice::Suspend) {
        suspended_ = true;
        return false;
    }
    const bool fresh = suspended_ || (notice == PowerNotice::ResumeAutomatic &&
                                      (!lastResume_ || nowMs - *lastResume_ >= kSameResumeMs));
    if (!fresh) return false;
    suspended_ = false;
    lastResume_ = nowMs;
    return true;
}

}  // namespace vesper
