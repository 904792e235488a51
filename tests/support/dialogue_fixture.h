#pragma once

#include "app/dialogue_context.h"
#include "console/screen.h"
#include "console/transcript_backend.h"
#include "frame/run_error.h"
#include "support/scripted_run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

// One phase of the dialogue run on its own: a transcript to read back, the
// state to set up and inspect, and no keys unless a test gives them.
struct DialogueFixture : ::testing::Test {
    StringSink sink;
    TranscriptBackend backend{sink};
    Screen screen{80, backend};
    ScriptedKeyboard keyboard{std::vector<Key>{}};
    ProgramFrame frame{screen};
    DialogueState state;
    DialogueContext context{screen, keyboard, frame, state};

    void SetUp() override { clearPendingFault(); }
    void TearDown() override { clearPendingFault(); }

    std::string shown() {
        screen.flush();
        return sink.text;
    }
    long lines() {
        const std::string text = shown();
        return std::count(text.begin(), text.end(), '\n');
    }
};
