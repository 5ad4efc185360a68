// The netplay service table: the outside netplay layer's table of optional
// services (lobby server, LAN rooms, chat, sign-in, matchmaking, mod
// transfer, match start) and the records that pass through it. Word 0 is
// user_data, the first argument of every slot; the 124 slots follow in their
// fixed order. Every slot may be null and is tested before each call; a slot
// that fills a record gets it zero-filled and answers 0 for "no entry". The
// table belongs to the host and outlives the launcher run; this program
// never fills it. All calls come from the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/shell/launcher_settings.h"

// One row of the lobby list.
struct NetplayLobbyInfo {
  // Fixed-size char arrays and 32-bit numbers make up the record, so it holds no pointers and its
  // bytes mean the same on both sides of the table. A text has to fit its array together with the
  // terminator, which leaves 39 characters for an id.
  char id[40];  // "lan:<address>" for a LAN / Direct IP room
  char name[160];
  int32_t players;
  int32_t room_size;  // <= 1: unknown
  int32_t has_password;
  int32_t latency_ms;  // negative: unknown
  int32_t room_kind;   // 1 linked consoles, other standard
  char country[4];
  int32_t spectators_allowed;
  int32_t spectator_capacity;
  int32_t spectators;
  int32_t latency_estimated;
};
// The two texts take 40 + 160 = 200 bytes, five numbers bring that to 220, and country with the
// last four numbers adds 20, giving 240. A field added here without the other side knowing would
// let the layer fill a record of another size, so the build stops instead.
static_assert(sizeof(NetplayLobbyInfo) == 240);
// The size check still passes when fields trade places. This one catches a move of country, but
// two int32_t fields swapped in front of it pass both checks, so their order has to be kept by
// hand.
static_assert(offsetof(NetplayLobbyInfo, country) == 220);

// One address of this machine.
struct NetplayAddressCandidate {
  char address[64];
  char label[64];
};
// The lobby record ends on numbers, but this one is chars throughout, so it needs no alignment and
// the size is plainly 64 + 64.
static_assert(sizeof(NetplayAddressCandidate) == 128);

// One player on the lobby server.
struct NetplayOnlinePlayer {
  char name[64];
  char account_id[40];
  // Four bytes rather than two or three keep the numbers further down aligned: 64 + 40 + 4 + 64
  // puts in_lobby at offset 172, a multiple of 4, and the compiler adds no hidden padding.
  char country[4];
  char lobby_name[64];
  int32_t in_lobby;
  int32_t hosting;
  int32_t is_local;
};
static_assert(sizeof(NetplayOnlinePlayer) == 184);

// One automatch queue.
struct NetplayQueueInfo {
  char id[48];
  char label[64];
  char description[128];
  char release[48];
  // The four texts before it end at byte 288, and this number fills the record up to 292. Dropping
  // it would shrink the record the layer writes to.
  int32_t reserved;
};
static_assert(sizeof(NetplayQueueInfo) == 292);

// The pairing an automatch queue found.
struct NetplayMatchOffer {
  char opponent[64];
  char handle[64];
  char country[4];
  char queue[64];
  int32_t latency_ms;  // negative: unknown
  int32_t seconds_left;
};
// The texts add up to 64 + 64 + 4 + 64 = 196, and the two numbers after them end at 204.
static_assert(sizeof(NetplayMatchOffer) == 204);

// One chat line (lobby or server chat).
struct NetplayChatLine {
  char name[64];
  char message_id[40];
  char account_id[40];  // empty for signed-out players
  char text[256];
  int32_t local;
  int32_t notice;   // a notice line without author
  // Compare it for being different, not for being greater, because nothing here promises that it
  // grows. It also shows a change that the line count alone would miss, when the count is the same
  // before and after.
  uint32_t serial;  // a change of the last line's serial means new lines
};
static_assert(sizeof(NetplayChatLine) == 412);
// The three texts in front take 64 + 40 + 40 = 144 bytes. The check notices when one of them is
// resized and text is shortened to make up for it, which the total of 412 would hide.
static_assert(offsetof(NetplayChatLine, text) == 144);

// One member of the room.
struct NetplayMember {
  // get_member is asked by index, while move_member, kick_member, request_slot and request_swap
  // take a slot. A caller has to carry this number over to them and not reuse its loop index,
  // since the two need not agree.
  int32_t slot;   // 0..7 a seat; spectators from the room's first spectator slot
  char name[64];  // empty: an empty place
  char account_id[40];
  int32_t ready;
  int32_t is_host;
  int32_t latency_ms;  // negative: unknown
  int32_t is_local;
  // The record starts zero-filled, so a 0 in one of these flags can also mean that the layer did
  // not set it.
  int32_t bios_reported;
  int32_t has_bios_dump;
  int32_t uses_open_bios;
  int32_t is_spectator;
  int32_t memcard_capable;
  int32_t has_memcard;
  int32_t memcard_offered;
  char country[4];
  int32_t mods_reported;
  int32_t missing_mods;
  int32_t missing_files;
  // The list starts at byte 168 and holds at most 247 characters plus the terminator. A reader
  // splits it at ';' first and then splits the entry at '/'.
  char files_needed[248];  // ';'-separated "<package>/<feature>"
  // These are bytes 416 to 423 of the 424. A new field of up to eight bytes could take their place
  // without moving anything before it or changing the size.
  uint8_t reserved[8];
};
static_assert(sizeof(NetplayMember) == 424);

// One mod of the room's plan.
struct NetplayLobbyMod {
  char package_id[96];
  char version[32];
  char name[64];
  int32_t installed;
  char status[96];
  int32_t built_in;
  char host_runs[192];
  char features[192];
  uint8_t reserved[4];
};
// Bytes 0 to 191 hold the three leading texts, installed and status reach 292, built_in 296, the
// two long lists 680, and the reserved bytes 684.
static_assert(sizeof(NetplayLobbyMod) == 684);

// The order of the members is the interface, because a call goes through a word's position and not
// through its name. A slot that falls out of use therefore stays as a reserved pointer, and a new
// one can go only after the last word. A host built with a shorter table has no word there, so
// growing the table needs agreement with the host as well as new numbers in the checks below.
struct VantorLauncherCNetplayCallbacks {
  void* user_data;                                                        // 0
  // Text travels in two ways. Slots like this one return a pointer, and as the table has no slot
  // that releases such a text, the caller does not own it. Slots with out and size write into a
  // buffer that the caller provides.
  const char* (*get_lobby_url)(void* user_data);                          // 1
  void (*set_lobby_url)(void* user_data, const char* url);                // 2
  void (*connect_server)(void* user_data);                                // 3
  int (*is_connected)(void* user_data);                                   // 4
  void (*poll)(void* user_data);                                          // 5
  void (*set_player_name)(void* user_data, const char* name);             // 6
  const char* (*default_player_name)(void* user_data);                    // 7
  void (*request_lobby_list)(void* user_data);                            // 8
  int (*lobby_count)(void* user_data);                                    // 9
  // lobby_count and get_lobby are two separate calls, so the answer 0 has to be handled even for
  // an index that was below the count. The same holds for the other pairs of a count and a record
  // getter.
  int (*get_lobby)(void* user_data, int index, NetplayLobbyInfo* out);    // 10
  int (*detect_local_address)(void* user_data, char* out, size_t size);   // 11
  int (*detect_public_address)(void* user_data, char* out, size_t size);  // 12
  // The lan argument returns in room_max_players_for, which can be asked about one kind of room,
  // whereas room_max_players takes no argument besides user_data.
  int (*host_lobby)(void* user_data, const char* name, const char* address, const char* password,
                    const LauncherSettings* settings, int lan, int max_players);  // 13
  int (*join_lobby)(void* user_data, const char* lobby_id, const char* password,
                    const char* bind);                                    // 14
  void (*leave_lobby)(void* user_data);                                   // 15
  int (*in_lobby)(void* user_data);                                       // 16
  int (*is_host)(void* user_data);                                        // 17
  int (*member_count)(void* user_data);                                   // 18
  int (*get_member)(void* user_data, int index, NetplayMember* out);      // 19
  int (*move_member)(void* user_data, int from_slot, int to_slot);        // 20
  // A reserved slot is a plain pointer and not a function pointer, so it keeps its word in the
  // table but cannot be called by mistake.
  void* reserved_21;                                                      // 21: no caller
  void* reserved_22;                                                      // 22: no caller
  void (*set_local_mods_ready)(void* user_data, int ready);               // 23
  int (*start_match)(void* user_data, const LauncherSettings* settings);  // 24
  int (*launch_ready)(void* user_data);                                   // 25
  void (*ack_launch)(void* user_data);                                    // 26
  // The record type is not declared in this header. It has to come from the settings header
  // included above, and a pointer to it is all that is needed here.
  int (*get_launch_descriptor)(void* user_data,
                               NetplayLaunchDescriptor* out);  // 27
  int (*detect_host_address)(void* user_data, int index,
                             NetplayAddressCandidate* out);                // 28
  void (*kick_member)(void* user_data, int slot);                          // 29
  const char* (*last_error)(void* user_data);                              // 30
  void (*clear_error)(void* user_data);                                    // 31
  int (*get_input_delay)(void* user_data);                                 // 32
  void (*set_input_delay)(void* user_data, int frames);                    // 33
  int (*get_lobby_flag_a)(void* user_data);                                // 34
  void* reserved_35;                                                       // 35: no caller
  int (*room_max_players)(void* user_data);                                // 36
  int (*get_lobby_flag_b)(void* user_data);                                // 37
  void* reserved_38;                                                       // 38: no caller
  int (*get_rollback)(void* user_data);                                    // 39
  void (*set_rollback)(void* user_data, int on);                           // 40
  int (*get_input_prediction)(void* user_data);                            // 41
  void (*set_input_prediction)(void* user_data, int frames);               // 42
  int (*get_multitap_analog)(void* user_data);                             // 43
  void (*set_multitap_analog)(void* user_data, int on);                    // 44
  int (*is_connecting)(void* user_data);                                   // 45
  void* reserved_46;                                                       // 46: no caller
  void* reserved_47;                                                       // 47: no caller
  void* reserved_48;                                                       // 48: no caller
  void* reserved_49;                                                       // 49: no caller
  void (*cancel_mod_downloads)(void* user_data);                           // 50
  int (*mod_download_progress)(void* user_data);                           // 51
  int (*mod_transfer_error)(void* user_data, char* out, size_t size);      // 52
  int (*linked_enabled)(void* user_data);                                  // 53
  int (*lobby_type)(void* user_data);                                      // 54
  void (*set_lobby_type)(void* user_data, int type);                       // 55
  void (*mod_plan_changed)(void* user_data);                               // 56
  int (*lobby_mod_count)(void* user_data);                                 // 57
  int (*get_lobby_mod)(void* user_data, int index, NetplayLobbyMod* out);  // 58
  int (*missing_mod_count)(void* user_data);                               // 59
  int (*download_all_mods)(void* user_data);                               // 60
  int (*mod_download_supported)(void* user_data);                          // 61
  // download_mod and mod_entry_progress take an index, and NetplayLobbyMod carries none. A caller
  // has to keep the position next to the record it read with get_lobby_mod.
  int (*download_mod)(void* user_data, int index);                         // 62
  int (*mod_entry_progress)(void* user_data, int index);                   // 63
  int (*request_slot)(void* user_data, int slot);                          // 64
  int (*request_swap)(void* user_data, int slot);                          // 65
  // This slot has two outputs besides its answer: the text goes into name, limited by size, and a
  // number goes through slot.
  int (*pending_swap_request)(void* user_data, char* name, size_t size,
                              int* slot);                    // 66
  void (*answer_swap_request)(void* user_data, int accept);  // 67
  int (*swap_request_state)(void* user_data);                // 68
  void (*clear_swap_request_state)(void* user_data);         // 69
  int (*get_allow_spectators)(void* user_data);              // 70
  void (*set_allow_spectators)(void* user_data, int on);     // 71
  int (*spectators_enabled)(void* user_data);                // 72
  int (*spectator_capacity)(void* user_data);                // 73
  void* reserved_74;                                         // 74: no caller
  void* reserved_75;                                         // 75: no caller
  // Turns an index into a slot number. Spectator slots begin where the room says, so they are
  // asked for here and not worked out as 8 plus the index.
  int (*spectator_slot)(void* user_data, int index);         // 76
  void (*set_local_memcard)(void* user_data, int card_available,
                            int offer);                       // 77
  int (*memcard_sharing)(void* user_data);                    // 78
  void (*set_memcard_sharing)(void* user_data, int allow);    // 79
  int (*lobby_chat_send)(void* user_data, const char* text);  // 80
  int (*lobby_chat_count)(void* user_data);                   // 81
  int (*lobby_chat_line)(void* user_data, int index,
                         NetplayChatLine* out);  // 82
  int (*host_can_spectate)(void* user_data);     // 83
  int (*online_player_count)(void* user_data);   // 84
  int (*get_online_player)(void* user_data, int index,
                           NetplayOnlinePlayer* out);          // 85
  int (*server_chat_send)(void* user_data, const char* text);  // 86
  int (*server_chat_count)(void* user_data);                   // 87
  int (*server_chat_line)(void* user_data, int index,
                          NetplayChatLine* out);                // 88
  int (*validate_name)(void* user_data, const char* name);      // 89
  int (*signin_available)(void* user_data);                     // 90
  int (*start_signin)(void* user_data);                         // 91
  int (*signin_state)(void* user_data);                         // 92
  const char* (*signed_in_name)(void* user_data);               // 93
  const char* (*signed_in_handle)(void* user_data);             // 94
  const char* (*signin_error)(void* user_data);                 // 95
  void (*sign_out)(void* user_data);                            // 96
  int (*claim_player_name)(void* user_data, const char* name);  // 97
  // The ids are passed as count separate pointers and not as one joined text, so count has to
  // match the array exactly.
  int (*report_message)(void* user_data, const char* const* message_ids, int count, const char* reason_code,
                        const char* note);                          // 98
  void (*set_blocked_accounts)(void* user_data, const char* list);  // 99
  void (*set_net_mode)(void* user_data, int mode);                  // 100
  int (*automatch_available)(void* user_data);                      // 101
  int (*automatch_queue_count)(void* user_data);                    // 102
  int (*get_automatch_queue)(void* user_data, int index,
                             NetplayQueueInfo* out);                    // 103
  // The queue is named by its text id from NetplayQueueInfo and not by its index, so a list that
  // changes between reading and joining cannot turn the choice into another queue.
  int (*join_automatch)(void* user_data, const char* queue_id);         // 104
  void (*leave_automatch)(void* user_data);                             // 105
  int (*automatch_state)(void* user_data);                              // 106
  int (*automatch_queued_seconds)(void* user_data);                     // 107
  int (*automatch_waiting_count)(void* user_data);                      // 108
  int (*get_automatch_offer)(void* user_data, NetplayMatchOffer* out);  // 109
  void (*answer_automatch_offer)(void* user_data, int accept);          // 110
  const char* (*matchmaking_error)(void* user_data);                    // 111
  int (*connection_type_count)(void* user_data);                        // 112
  // It returns the name and writes the id through the pointer. get_connection_type and
  // set_connection_type work with that id, so an index must not be passed to them.
  const char* (*connection_type_name)(void* user_data, int index,
                                      int* id);                                                     // 113
  int (*get_connection_type)(void* user_data);                                                      // 114
  void (*set_connection_type)(void* user_data, int id);                                             // 115
  int (*room_max_players_for)(void* user_data, int lan);                                            // 116
  int (*rollback_default_for)(void* user_data, int players);                                        // 117
  int (*accept_launch_record)(void* user_data, const char* record_text, char* error, size_t size);  // 118
  void* reserved_119;                                                                               // 119: no caller
  // This slot and browser_start_a have the same signature but sit at 120 and 124. Swapping them
  // would compile, so the position has to be watched.
  void (*browser_start_b)(void* user_data, int on);                                                 // 120
  int (*get_match_relay)(void* user_data, char* out, size_t size);                                  // 121
  void (*set_can_launch)(void* user_data, int can_launch);                                          // 122
  int (*public_endpoint_found)(void* user_data);                                                    // 123
  void (*browser_start_a)(void* user_data, int on);                                                 // 124
};
// One word for user_data and 124 for the slots give 125, or 1000 bytes where a pointer has eight.
// This also requires function pointers to be as large as data pointers.
static_assert(sizeof(VantorLauncherCNetplayCallbacks) == 125 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, get_lobby_url) == 1 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, in_lobby) == 16 * sizeof(void*));
// Checks at chosen slots catch what the total cannot. If slot 21 were dropped and a new one added
// after slot 30, the table would still have 125 words, but this slot would sit at 26 and the build
// would stop.
static_assert(offsetof(VantorLauncherCNetplayCallbacks, get_launch_descriptor) == 27 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, last_error) == 30 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, get_input_delay) == 32 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, get_rollback) == 39 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, lobby_chat_send) == 80 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, set_blocked_accounts) == 99 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, room_max_players_for) == 116 * sizeof(void*));
// This slot and the one before it share one signature, so the compiler would accept them in either
// order. Pinning both positions is what tells them apart.
static_assert(offsetof(VantorLauncherCNetplayCallbacks, rollback_default_for) == 117 * sizeof(void*));
static_assert(offsetof(VantorLauncherCNetplayCallbacks, accept_launch_record) == 118 * sizeof(void*));
// Together with the total of 125 words this proves that nothing follows the last slot.
static_assert(offsetof(VantorLauncherCNetplayCallbacks, browser_start_a) == 124 * sizeof(void*));
