#include "dialogue/run_program.h"

#include "console/output_sink.h"
#include "dialogue/dialogue.h"
#include "dialogue/program_frame.h"
#include "runtime/run_end.h"
#include "runtime/run_error.h"

#include <new>

namespace {

Outcome endedBy(const SignalArrived& arrived) {
    return endedBySignal(arrived.signal);
}

Outcome endedBy(const OutputFailed& failed) {
    return {Outcome::Kind::OutputFailed, outputFailedStatus, 0, failed.error};
}

Outcome endedBy(const InputFailed& failed) {
    return {Outcome::Kind::InputFailed, inputFailedStatus, 0, failed.error};
}

} // namespace

Outcome runProgram(Screen& screen, Keyboard& keyboard) {
    clearPendingFault();
    ProgramFrame frame(screen);
    Outcome outcome;
    try {
        runDialogue(screen, keyboard, frame);
    } catch (const ProgramEnd& end) {
        outcome = end.outcome;
    } catch (const InputEnded&) {
        outcome = {Outcome::Kind::EndOfInput, 0, 0};
    } catch (const InputFailed& failed) {
        // The output still works: what was written before stays shown.
        outcome = endedBy(failed);
    } catch (const OutputClosed&) {
        return {Outcome::Kind::OutputClosed, 0, 0};
    } catch (const OutputFailed& failed) {
        return endedBy(failed);
    } catch (const SignalArrived& arrived) {
        return endedBy(arrived);
    } catch (const std::bad_alloc&) {
        // Not a start-up failure: the dialogue was already under way.
        return {Outcome::Kind::OutOfMemory, outOfMemoryStatus, 0};
    }
    try {
        screen.flush();
    } catch (const OutputClosed&) {
        // The report or last line could not be shown; the outcome stands.
    } catch (const OutputFailed& failed) {
        return endedBy(failed);
    } catch (const SignalArrived& arrived) {
        return endedBy(arrived);
    }
    return outcome;
}
