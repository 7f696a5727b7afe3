// A window position held in two fields, counting the moves made to it.
// Shared by the settings saver and the native and Wine settings tests.
#pragma once

#include <cstdint>

#include "settings/inifile_.h"

namespace vesper::check {

class FakeWindow : public WindowPosition {
public:
    FakeWindow(std::int32_t top = 0, std::int32_t left = 0) : top_(top), left_(left) {}
    std::int32_t Top() const override { return top_; }
    std::int32_t Left() const override { return left_; }
    void SetTop(std::int32_t top) override {
        top_ = top;
        ++moves;
    }
    void SetLeft(std::int32_t left) override {
        left_ = left;
        ++moves;
    }
    int moves = 0;

private:
    std::int32_t top_, left_;
};

}  // namespace vesper::check
