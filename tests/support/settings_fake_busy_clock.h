// A clock for the settings writer's busy waits that moves only when the
// writer pauses: a test sees how long a save would wait without waiting.
#pragma once

#include <chrono>

#include "settings/IniDocument.h"

namespace vesper::check {

class FakeBusyClock : public BusyClock {
public:
    WaitClock::time_point Now() override { return start_ + slept; }
    void Sleep(std::chrono::milliseconds pause) override {
        slept += pause;
        ++pauses;
    }
    WaitClock::duration slept{};
    int pauses = 0;

private:
    // Near the real time: the store's lock waits on the real clock.
    WaitClock::time_point start_ = WaitClock::now();
};

}  // namespace vesper::check
