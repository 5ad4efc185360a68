// The netplay layer's error codes as what the player sees: a sentence in the
// status line of the netplay pages, or, for a refused player or lobby name,
// the prompt where the name is entered. Codes are compared exactly, in the
// order of the table; a code the table does not know is shown as it came.
#include <cstdio>
#include <cstring>

#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay/np_page_kit.h"

using namespace npkit;

namespace {

// What a row does: write its sentence to the status line, reopen one of the
// two name prompts, or build the sentence from the table's answers.
enum class Effect { sentence, player_name, lobby_name, relay, cooldown };
// One known code with its sentence and effect. A row that names no effect just writes its
// sentence. The text may be null only where the effect builds its own wording, as the relay row
// does; the sentence and name effects pass it straight on.
struct ErrorRow {
  const char* code;
  const char* text;
  Effect effect = Effect::sentence;
};
// The known codes in the order they are tested.
constexpr ErrorRow kErrorRows[27] = {
    {"name_rejected", "That name can't be used. Please pick another one.", Effect::player_name},
    {"lobby_name_rejected", "That lobby name can't be used. Please rename the lobby.", Effect::lobby_name},
    {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
    {"need_players", "Need two players before starting."},
    {"missing_endpoints", "Peer connection info missing \xE2\x80\x94 have guests rejoin, then retry Play."},
    {"ice_not_connected",
     "Couldn't start: not every player has a connection to the host yet. Wait for each seat to show connected, "
     "remove anyone stuck, and press Play again. Spectators can't join a match carried by the host."},
    {"host_relay_unproven",
     "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
     "connected, then press Play again."},
    {"host_relay_spectators", "A match carried by the host can't include spectators. Remove them and press Play again."},
    {"relay_unavailable", nullptr, Effect::relay},
    {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
    {"not_host", "Only the host can start the match."},
    {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy vantor-net-server main."},
    {"connect_timeout_ice", "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
    {"connect_timeout_lan",
     "LAN connection timed out. Check the address, firewall, and that both players are still in the lobby."},
    {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
    {"transport_unavailable", "Online transport could not start. This build must include ICE/NAT traversal."},
    {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
    {"disc_mismatch", "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
    {"version_mismatch", "Game version does not match the lobby."},
    {"game_mismatch", "This lobby is for a different game."},
    {"peer_needs_mods",
     "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn the mod off."},
    {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
    {"local_not_ready", "Cannot start yet: select your copy of the game first."},
    {"peer_needs_files",
     "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of another game)."},
    {"need_mods", "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
    {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
    {"cooldown", "Cooldown For Declining", Effect::cooldown},
};
// A zero-based index: the sixth row, "ice_not_connected", has index 5. Inserting or removing a row
// above it means adjusting this number, as well as the row count used in the array and the search.
constexpr int kFirstEndpointRow = 5;  // public_endpoint_found is asked from row 6 on

}  // namespace

// Takes the pending error from the table, turns it into a status line or a reopened prompt, and
// clears it at the end. draw_netplay calls this each frame, so without the clearing the same error
// would overwrite the status and reopen a closed prompt again and again. The clearing comes last
// because code points to text supplied by the table and is still needed for the unknown case.
void np_ingest_last_error(LauncherModel* m, const VantorLauncherCNetplayCallbacks* t) {
  // 1, 2.
  if (!t || !t->last_error) return;
  const char* code = t->last_error(t->user_data);
  // Null and empty both mean that no error is pending; the status line is then left as it is.
  if (!code || !code[0]) return;
  // 3.
  int row = 0;
  while (row < 27 && std::strcmp(code, kErrorRows[row].code) != 0) ++row;
  // An unknown code ends the search at 27 and so asks for the endpoint too, but only the relay
  // effect uses the answer.
  const bool endpoint =
      row >= kFirstEndpointRow && t->public_endpoint_found && t->public_endpoint_found(t->user_data) != 0;
  // Sized like the status field itself, so a long code or server message is cut here to what the
  // field can hold.
  char line[sizeof m->lobby_status];
  // The value 27 means that the search ran off the table. It has to be handled before kErrorRows
  // is indexed, because the last valid row is 26.
  if (row == 27) {
    std::snprintf(line, sizeof line, "Lobby error: %s", code);
    set_status(m, line);
  } else {
    const ErrorRow& r = kErrorRows[row];
    switch (r.effect) {
      case Effect::sentence:
        set_status(m, r.text);
        break;
      case Effect::player_name:
        // The refused name is removed from the settings, so it is not sent again by
        // np_connect_and_list, which skips an empty name.
        m->settings.netplay_name[0] = 0;
        copy_str(m->name_error, sizeof m->name_error, r.text);
        m->name_modal_open = 1;
        // Also marks the name as prompted, so draw_netplay does not open the prompt a second time
        // by itself because the name is now empty.
        m->name_prompted = 1;
        break;
      case Effect::lobby_name:
        // The reason goes to the host prompt's own name error, shown under the field there, and
        // the status line stays unchanged. Unlike the player name, the lobby name is kept for
        // editing.
        copy_str(m->host_name_error, sizeof m->host_name_error, r.text);
        m->host_modal_open = 1;
        break;
      case Effect::relay:
        // The same code has two explanations. If a public endpoint was found, the guest is still
        // missing a connection; if not, the port or router is the likelier cause. A table without
        // public_endpoint_found gets the second text.
        set_status(m, endpoint ? "Couldn't start through the host. A guest has no connection to you yet. Wait for "
                                 "each seat to show connected and remove any spectators."
                               : "Couldn't start through the host. A guest can't reach your port, or no public "
                                 "endpoint was found. Check port forwarding/UPnP and remove any spectators.");
        break;
      case Effect::cooldown: {
        // The matchmaking layer's own reason is preferred, and the row's text fills in when it is
        // null or empty. With no reason the line reads "Matchmaking: Cooldown For Declining".
        const char* why = t->matchmaking_error ? t->matchmaking_error(t->user_data) : nullptr;
        std::snprintf(line, sizeof line, "Matchmaking: %s", why && why[0] ? why : r.text);
        set_status(m, line);
        break;
      }
    }
  }
  // 4.
  if (t->clear_error) t->clear_error(t->user_data);
}
