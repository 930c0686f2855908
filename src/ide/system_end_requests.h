#pragma once
// The system asking the program to end: SIGTERM (the session ends, `kill`),
// SIGINT (Ctrl+C in the terminal it was started from) and SIGHUP (that
// terminal closed). Left to their default, they kill the program where it
// stands: a synchronisation cut off, the database's write-ahead log and
// shared-memory files left beside it. Taken in here, a request reaches the
// event loop, which ends, and the program ends as after its main window
// closed (the synchronisation stopped and logged out, the database closed
// whole).
#include <functional>

namespace ide {

// Installs the handlers of the three signals. The first request runs
// onRequest on the thread of the event loop, from the loop; later ones do
// nothing more (the program is ending already).
void TakeSystemEndRequests(std::function<void()> onRequest);

// The signal that asked the program to end; 0 when none did.
int SystemEndSignal();

// Ends the process by the signal that asked it to end, as the signal's
// default would have, so that the starter sees how it ended; returns when
// no signal asked.
void EndBySystemEndSignal();

} // namespace ide
