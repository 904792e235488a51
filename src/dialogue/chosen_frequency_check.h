#pragma once

#include "dialogue/dialogue_context.h"

// Lets the user try another crystal frequency and shows the current there,
// the utilisation and how many times the least current it is. Asks again
// until the frequency lies above full load.
void checkChosenFrequency(DialogueContext& context);
