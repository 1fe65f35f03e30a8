// Interrupts (SIGINT, SIGTERM, SIGHUP, and every other signal that would end the program and
// can be caught) end the program cleanly: the temporary files are removed, a commit of
// compiled files in progress is finished or put back first, whatever cannot be removed is
// named, and the program ends with 128 + the signal's number. SIGPIPE is ignored: a write to a
// pipe whose reader has gone fails instead, and the program ends quietly (see main).
#pragma once

namespace sc {

// Call once, first thing in main, before any other thread exists.
void handleInterrupts();

}  // namespace sc
