#pragma once

#include "runtime/extended_real.h"

// How the model's stores and decisions meet their check points. Whoever runs
// the model decides what a fault found there does; the model only says
// where it stands, by position.
class CheckPoints {
public:
    // A store into a stored field, followed by its check point.
    virtual void store(SingleReal& field, ExtendedReal value, int position) = 0;
    // A decision's condition, followed by its check point before it branches.
    virtual bool decide(bool condition, int position) = 0;

protected:
    ~CheckPoints() = default;
};
