// The IME call layer: one function per HMI request kind, plus the engine's creation.
#pragma once

// Creates the engine with the fixed data and backup directories and remembers whether that
// failed, so that the next initialize request tries again. Called on the main thread at start-up
// and on the receive thread by an initialize request; the two never create at the same time.
void IME_Load_ZOMengine();
