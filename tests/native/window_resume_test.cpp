// One resume from sleep, one time server query: the notices Windows sends
// for one resume (the broadcast and the registered ones, automatic and by
// the user, in any order) count once; the next sleep counts again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/ResumeNotices.h"

namespace vesper {
namespace {

struct Step {
    PowerNotice notice;
    std::int64_t atMs;
};

constexpr PowerNotice S = PowerNotice::Suspend;
constexpr PowerNotice R = PowerNotice::ResumeAutomatic;
constexpr PowerNotice U = PowerNotice::ResumeByUser;

// Which steps began a new resume, as a string of 'y' and '.'.
std::string NewResumes(const std::vector<Step>& steps) {
    ResumeNotices notices;
    std::string out;
    for (const Step& s : steps) out += notices.Take(s.notice, s.atMs) ? 'y' : '.';
    return out;
}

TEST(ResumeNoticesTest, EachResumeCountsOnceHoweverManyNoticesItSends) {
    constexpr std::int64_t kSame = ResumeNotices::kSameResumeMs;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string expected;
    } cases[] = {
        {"a resume alone (no suspend seen: the first notice of the run)", {{R, 1000}}, "y"},
        {"the broadcast and the registration, automatic and by the user",
         {{S, 0}, {S, 5}, {R, 3'600'000}, {R, 3'600'001}, {U, 3'600'400}, {U, 3'600'401}},
         "..y..."},
        {"the user's notice before the automatic one", {{S, 0}, {U, 10}, {R, 11}, {R, 12}}, ".y.."},
        {"the user comes long after an automatic wake: the same resume",
         {{S, 0}, {R, 10}, {R, 10}, {U, 10 + 5 * kSame}, {U, 10 + 5 * kSame}},
         ".y..."},
        {"a user's notice alone without a suspend asks nothing", {{U, 0}, {U, kSame}}, ".."},
        {"two sleeps in a row, each with its suspend",
         {{S, 0}, {R, 10}, {R, 11}, {S, 20}, {R, 30}, {R, 31}},
         ".y..y."},
        {"a second sleep soon after the first is a resume of its own",
         {{S, 0}, {R, 100}, {S, 200}, {R, 300}},
         ".y.y"},
        {"notices without a suspend: the same resume within the minute",
         {{R, 0}, {R, 1}, {R, kSame - 1}},
         "y.."},
        {"notices without a suspend: a new resume after the minute",
         {{R, 0}, {R, kSame}, {R, kSame + 1}},
         "yy."},
        {"a suspend twice (broadcast and registration) before one resume",
         {{S, 0}, {S, 0}, {R, 50}, {R, 50}},
         "..y."},
        {"a suspend only: nothing to ask yet", {{S, 0}, {S, 1}}, ".."},
        {"a late notice of the last resume after a new suspend counts as that resume",
         {{R, 0}, {S, 10}, {R, 20}, {R, 21}},
         "y.y."},
    };
    for (const Case& c : cases) EXPECT_EQ(NewResumes(c.steps), c.expected) << c.what;
}

}  // namespace
}  // namespace vesper
