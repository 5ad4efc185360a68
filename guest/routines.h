// Every translated guest routine, declared once (including those still reached
// through a forwarding stub). Each subsystem's own header adds its routines and
// its sorted dispatch table.
#pragma once

#include "runtime/game_record.h"
