// A clock for the settings writer's busy waits that moves only when the
// writer pauses: a test sees how long a save would wait without waiting.
#pragma once

#include <chrono>

#include "settings/IniDocument.h"

namespace vesper::check {

class FakeBusyClock : public BusyClock {
public:
    std::chrono::steady_clock::time_point Now() override { return start_ + slept; }
    void Sleep(std::chrono::milliseconds pause) override {
        slept += pause;
        ++pauses;
    }
    std::chrono::steady_clock::duration slept{};
    int pauses = 0;

private:
    // Near the real time: the store's lock waits on the real clock.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vesper::check
