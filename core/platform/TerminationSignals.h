// The requests from outside that end a program: SIGINT, SIGTERM and SIGHUP; on Windows Ctrl+C,
// Ctrl+Break, the closing of the console, and the end of the user's session.
#pragma once

namespace kvaderon::platform {

// To be called before any other thread starts. From then on each of these requests calls
// AOnSignal on a thread of its own with the exit status to end with, 128 + the signal's number
// (on Windows SIGINT's for Ctrl+C and Ctrl+Break, SIGHUP's for the rest); AOnSignal ends the
// process. A closed pipe no longer ends the program: the write fails with EPIPE instead.
void HandleTerminationSignals(void (*AOnSignal)(int AExitStatus));

} // namespace kvaderon::platform
