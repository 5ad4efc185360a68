// The netplay pages before a room: the mode page (8), the sign-in page (9),
// the server browser (3) with its network settings file and the local UDP
// port probe, the player-name, host, automatch, match-found and report
// prompts, the dashboard's "identity" panel, and the status texts of the
// netplay layer's error codes. Everything goes through the model's netplay
// table; a missing slot hides or disables its control. The page switches go
// through launcher_model_set_view, which tells the host when netplay comes
// into use and when it is left. UI thread only.
#pragma once

#include <cstddef>

struct LauncherModel;
struct LauncherTheme;
struct VantorLauncherCNetplayCallbacks;

// Mode page, sign-in page and names.
void draw_netplay_mode_page(LauncherModel* model, const LauncherTheme& theme);
// One clickable card of the mode page; true on the frame it is clicked.
bool np_mode_card(const LauncherTheme& theme, const char* id, const char* title, const char* description,
                  float width, bool primary);
void draw_netplay_signin_page(LauncherModel* model, const LauncherTheme& theme);
void draw_netplay_player_modal(LauncherModel* model, const LauncherTheme& theme);
// The signed-in account's name when there is one, else the stored name; never null.
const char* np_effective_name(LauncherModel* model);
void np_open_name_modal(LauncherModel* model);
// The dashboard's console-nickname panel.
bool avail_identity(const LauncherModel* model);
void panel_identity_draw(LauncherModel* model, const LauncherTheme* theme);

// Server browser.
void draw_netplay(LauncherModel* model, const LauncherTheme& theme);
void np_connect_and_list(LauncherModel* model);
void np_join_selected(LauncherModel* model);
// After a successful join of `room_id`: the LAN flag and address from its
// "lan:" prefix, and the room size (`room_size` when above 1, else the room
// size rule for that kind of room).
void np_note_joined_room(LauncherModel* model, const char* room_id, int room_size);
void np_refresh_host_ip(LauncherModel* model);
// True for a real address: not empty and not one of the texts the address
// fields show while none is known ("Detecting...", "Unavailable").
bool np_address_known(const char* address);
// The network settings file, "saves/netplay/network settings" below the
// current directory: lobby_url=, preferred_ip=, preferred_port=. Only a
// known address is stored as preferred_ip (empty when there is none), and a
// stored placeholder text is never read back as one.
void np_save_network_settings(const LauncherModel* model);
// Reads the file into the model; false when it does not open.
bool np_load_network_settings(LauncherModel* model);
void np_copyable_readonly_input(const char* id, char* text, size_t size, const LauncherTheme& theme);
// The display-size combo at the top of the netplay pages.
void draw_netplay_view(LauncherModel* model);

// The local UDP port probe: binds an IPv4 UDP socket to 0.0.0.0:port and
// closes it at once; true when the bind succeeded. Hosting and joining test
// ports only through g_udp_port_probe, which tests replace.
bool launcher_udp_port_free(int port);
using LauncherUdpPortProbeFn = bool (*)(int port);
extern LauncherUdpPortProbeFn g_udp_port_probe;
// The first free port of 7778..7809 as "0.0.0.0:%d" in `out` (64 bytes): 0;
// -1 and `out` untouched when none is free.
int launcher_udp_prepare_guest_bind(char* out);

// Host, automatch, match found and report.
void draw_netplay_host_modal(LauncherModel* model, const LauncherTheme& theme);
void draw_netplay_automatch_modal(LauncherModel* model, const LauncherTheme& theme);
void np_automatch_queue(LauncherModel* model, const char* queue_id);
void draw_netplay_report_modal(LauncherModel* model, const LauncherTheme& theme);

// The netplay layer's pending error code as what the player sees.
void np_ingest_last_error(LauncherModel* model, const VantorLauncherCNetplayCallbacks* table);

// The pages' remembered state back to a fresh launcher run (tests).
void np_pages_reset_for_tests();
