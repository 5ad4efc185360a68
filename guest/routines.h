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
#include "guest/race_loop/race_loop.h"
#include "guest/race_display/race_display.h"
#include "guest/race_state/race_state.h"
#include "guest/car_steps/car_steps.h"
#include "guest/car_steps/race_pipeline.h"
#include "guest/car_steps/car_physics.h"
#include "guest/sprites/sprites.h"
#include "guest/actors/actors.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_scenes/results.h"
#include "guest/fe_scenes/title.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/fe_screens/options_screen.h"
#include "guest/fe_helpers/menus.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/password/password.h"

// Not translated yet: reached through their forwarding stubs (forward.cpp).
void func_0084E6();  // player-2 road and line-table pass
void func_008548();  // player-1 road and line-table pass
void func_01F618();  // pre-race screen
void func_02147E();  // pre-race screen
void func_024404();  // password-entry scene
