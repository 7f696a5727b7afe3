// Which changes of the network's reach count as the network coming back.
#include <gtest/gtest.h>

#include "timesync/Connectivity.h"

namespace vesper::timesync {
namespace {

TEST(TimeSyncConnectivity, BackWhenTheReachRisesToAUsableLevel) {
    using R = Reach;
    const struct {
        Reach before, now;
        bool back;
    } cases[] = {
        {R::None, R::Internet, true},   {R::None, R::Local, true},       {R::Unknown, R::Internet, true},
        {R::Hidden, R::Internet, true}, {R::None, R::Constrained, true}, {R::Local, R::Internet, true},
        {R::Local, R::Constrained, true}, {R::Constrained, R::Internet, true},
        // The same level again (a change of cost), a fall, or nothing usable.
        {R::Internet, R::Internet, false}, {R::Local, R::Local, false},     {R::Internet, R::Local, false},
        {R::Internet, R::None, false},     {R::None, R::None, false},       {R::None, R::Hidden, false},
        {R::Internet, R::Unknown, false},  {R::Internet, R::Constrained, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameBack(c.before, c.now), c.back)
            << static_cast<int>(c.before) << " -> " << static_cast<int>(c.now);
}

}  // namespace
}  // namespace vesper::timesync
