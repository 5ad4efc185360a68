// Every translated guest routine, declared once (including those still reached
// through a forwarding stub). Each subsystem's own header adds its routines and
// its sorted dispatch table.
#pragma once

#include "runtime/game_record.h"

#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/sound/sound.h"

// Reached through forwarding stubs until they are translated.
void func_004430();  // 16-bit random step
void func_0700C8();  // race sample player upload
void func_07018A();  // race sample player command
