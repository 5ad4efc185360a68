// Every translated guest routine, declared once (including those still reached
// through a forwarding stub). Each subsystem's own header adds its routines and
// its sorted dispatch table.
#pragma once

#include "runtime/game_record.h"

#include "guest/boot/boot.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/sound/sound.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/race_setup/race_setup.h"
#include "guest/dashboard/dashboard.h"
#include "guest/road/road.h"

// Not translated yet: reached through their forwarding stubs (forward.cpp).
void func_0064C2();  // race mode main
void func_01E764();  // front end
void func_01F618();  // pre-race screen
void func_01FD48();  // pre-race screen
void func_020A62();  // post-race scene
void func_02147E();  // pre-race screen
void func_0234C6();  // password of the current state into both slots
void func_023586();  // password decode
void func_023BF2();  // password slot into the work record
