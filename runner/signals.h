// Signals that must not end a run with its files unfinished.
//
// SIGHUP (the terminal closed) ends the run as SIGTERM does: while SDL
// watches SIGTERM (it turns it into a quit event), a hang-up is passed on as
// SIGTERM; before that it is remembered and the session loop ends at its first
// turn. Either way the end sequence closes and finishes every file. A hang-up
// that was ignored when the program started (nohup) stays ignored.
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

void runner_install_signal_handlers();
// 1 once a hang-up arrived.
int runner_hangup_pending();
void runner_hangup_reset_for_tests();
