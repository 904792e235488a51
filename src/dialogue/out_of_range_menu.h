#pragma once

#include "dialogue/dialogue_context.h"

enum class MenuAnswer { End, Continue, Again };

// When no minimum lies at or below 24 MHz: end, report anyway, or enter a
// new speed. Any answer but 0 and 2 continues.
MenuAnswer outOfRangeMenu(DialogueContext& context);
