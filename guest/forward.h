// Forwarding stubs: a routine that a translated caller calls directly but that
// is not translated yet. Its stub hands the call to the dispatcher, which runs
// the routine on the interpreter (or whatever the dispatch table holds); the
// caller does not change when the routine lands, only its stub goes.
#pragma once

#include "runtime/glue_helpers.h"

#define GUEST_FORWARD(addr)                      \
  void func_##addr() {                           \
    GLUE_ENTER();                                \
    glue_tail(glue_in, 0x##addr, nullptr);       \
  }
