// Signals that must not end a run with its files unfinished.
//
// SIGTERM, SIGINT (Ctrl+C) and SIGHUP (the terminal closed) ask the program
// to end. Its own handlers, installed first thing and kept until the process
// ends, only remember the signal: the session loop ends at its next turn (a
// wait for a frame's deadline, the photo freeze and the save-state screens
// look as well), a launcher that is open ends without asking anything, a
// file picker that is open is closed and the program ends, and a signal
// that arrives before any of these ends the run at its first turn. The
// end sequence then runs whole: a signal that arrives while the run ends (a
// second Ctrl+C, a session sending TERM after TERM) changes nothing, and the
// run ends with its own status. SDL is told to install no handlers of its
// own: it would take them back in SDL_Quit, and every signal after that
// (the rest of the end, the hand-off from the launcher to the game) would
// end the process by the signal. A signal that was ignored when the program
// started (nohup, a background job of a shell without job control) stays
// ignored.
//
// SIGPIPE: a standard stream whose reader went away fails its writes with
// EPIPE instead of killing the process; only that stream is lost. The handler
// does nothing, so programs started from here get the default action back at
// exec.
//
// Standard streams closed when the program starts (`qd2 >&-`, `2>&-`): the
// first descriptors opened later (SDL's X connection, a sound server's
// socket) would take their numbers, and every line written to the stream
// would go into that connection instead. Each closed one of descriptors 0-2
// is opened on /dev/null first thing, and remembered, so that a line that had
// to reach it (a result line) is known to be lost.
#pragma once

// Opens /dev/null on each of descriptors 0-2 that is closed; call it before
// anything else opens a descriptor.
void runner_reserve_standard_streams();
// 1 when descriptor fd (0-2) was closed when the program started.
int runner_standard_stream_was_closed(int fd);

// Installs the handlers (and tells SDL to install none); call it before
// SDL_Init.
void runner_install_signal_handlers();
// The first of SIGTERM, SIGINT and SIGHUP that arrived; 0 while none has.
int runner_stop_signal();
void runner_stop_signal_reset_for_tests();
