// Where the state services put runner files named by a bare file name.
#pragma once

// Resolves a bare runner file name to its path (data directory or the
// executable's directory); the runner installs it. Default: the name itself.
typedef const char* (*DuravurPathResolver)(const char* name);
void duravur_state_set_path_resolver(DuravurPathResolver fn);
const char* duravur_state_resolve(const char* name);
