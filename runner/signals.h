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
#pragma once

void runner_install_signal_handlers();
// 1 once a hang-up arrived.
int runner_hangup_pending();
void runner_hangup_reset_for_tests();
