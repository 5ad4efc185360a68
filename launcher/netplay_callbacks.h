// Netplay table: the netplay layer's 125-word table of optional services.
// Word 0 is user_data, the first argument of every slot; every slot may be
// null and is tested before each call. This program never fills the table.
//
// Only the slots the launcher's shell calls are named here; the words between
// them belong to the lobby views and are named where those views are built.
#pragma once

#include <cstddef>

struct VantorLauncherCNetplayCallbacks {
  void* user_data;                                     // word 0
  void* views_words_1_115[115];                        // words 1..115
  int (*max_room_players)(void* user_data, int arg);   // word 116: answers <= 1 are ignored, larger limited to 8
  void* views_words_117_124[8];                        // words 117..124
};
static_assert(sizeof(VantorLauncherCNetplayCallbacks) == 125 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, max_room_players) == 116 * sizeof(void*));
