#pragma once

#include "dialogue/program_frame.h"
#include "model/check_points.h"

// The model's check points are the frame's: a fault found there is reported
// on the screen and ends the run.
class FrameCheckPoints final : public CheckPoints {
public:
    explicit FrameCheckPoints(ProgramFrame& frame) : frame_(frame) {}

    void store(SingleReal& field, ExtendedReal value, int position) override {
        frame_.store(field, value, position);
    }
    bool decide(bool condition, int position) override {
        return frame_.decide(condition, position);
    }

private:
    ProgramFrame& frame_;
};
