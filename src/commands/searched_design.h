#pragma once

#include "commands/design_point.h"
#include "model/check_points.h"
#include "model/frequency_search.h"
#include "model/model_state.h"

// The dialogue's search for a design point, and the state it left: what
// the dialogue reports, and what every chosen frequency is measured against.
struct SearchedDesign {
    DesignPoint point;
    SearchOutcome outcome;
    ModelState state;
};

// Stores the point as the dialogue stores its entries, then searches,
// telling `observer` of each probe, which it may read off `design.state`.
void searchDesign(SearchedDesign& design, CheckPoints& checks, ProbeObserver& observer);
// The same, for a caller that needs no probe.
SearchedDesign searchDesign(const DesignPoint& point, CheckPoints& checks);
