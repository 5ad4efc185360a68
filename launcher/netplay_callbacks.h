// Netplay table: the netplay layer's 125-word table of optional services.
// Word 0 is user_data, the first argument of every slot; every slot may be
// null and is tested before each call. This program never fills the table.
//
// Only the slots the launcher's shell calls are named here; the words between
// them belong to the lobby views and are named where those views are built.
#pragma once

#include <cstddef>

struct NetplayLaunchDescriptor;

struct VantorLauncherCNetplayCallbacks {
  void* user_data;                                      // word 0
  const char* (*server_text)(void* user_data);          // word 1: lobby server address, null/empty: none
  void* views_words_2_6[5];                             // words 2..6
  const char* (*default_player_name)(void* user_data);  // word 7: a name when the settings hold none
  void* views_words_8_15[8];                            // words 8..15
  int (*lobby_resume)(void* user_data);                 // word 16: non-zero while the player is in a room
  void* views_words_17_25[9];                           // words 17..25
  void (*ack_launch)(void* user_data);                  // word 26: the pending launch was taken
  // word 27: fills a zero-filled NetplayLaunchDescriptor; non-zero when filled
  int (*get_launch_descriptor)(void* user_data, struct NetplayLaunchDescriptor* out);
  void* views_words_28_29[2];                           // words 28..29
  const char* (*last_error)(void* user_data);           // word 30: last failure text, may be null/empty
  void* views_word_31;                                  // word 31
  int (*lobby_size_default)(void* user_data);           // word 32: answers below 2 count as 6
  void* views_words_33_38[6];                           // words 33..38
  int (*room_open_default)(void* user_data);            // word 39: non-zero: the room is offered
  void* views_words_40_115[76];                         // words 40..115
  int (*max_room_players)(void* user_data, int arg);    // word 116: answers <= 1 are ignored, larger limited to 8
  int (*room_available)(void* user_data, int size);     // word 117: negative no opinion, 0 no, positive yes
  // word 118: 0 when the launch record text is accepted, else non-zero with a
  // reason (possibly empty) written into `reason` (reason_size bytes)
  int (*accept_launch_record)(void* user_data, const char* record, char* reason, int reason_size);
  void* views_words_119_124[6];                         // words 119..124
};
static_assert(sizeof(VantorLauncherCNetplayCallbacks) == 125 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, server_text) == 1 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, default_player_name) == 7 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, lobby_resume) == 16 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, ack_launch) == 26 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, get_launch_descriptor) == 27 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, last_error) == 30 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, accept_launch_record) == 118 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, lobby_size_default) == 32 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, room_open_default) == 39 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, max_room_players) == 116 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, room_available) == 117 * sizeof(void*));
