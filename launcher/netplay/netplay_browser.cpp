// The server browser (page 3): the lobby list, the players online and the
// server chat; around it the connection to the lobby server, joining a row,
// the network settings file, the advertised-address choice, the local UDP
// port probe, the display-size combo and the copyable read-only field.
#include <arpa/inet.h>
#include <imgui.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/emoji_render.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/moderation_menu.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay/np_page_kit.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_assets.h"
#include "runtime/host_file.h"
#include "launcher/views/imgui_compat.h"
#include "state/engine_work.h"

using namespace npkit;

namespace {

// Both paths are relative, so the file follows the working directory of the launcher process.
// write_settings creates the directory and np_load_network_settings reads the file back.
constexpr const char* kSettingsDir = "saves/netplay";
constexpr const char* kSettingsPath = "saves/netplay/network settings";
// draw_netplay recognises this status by its first word, "Connecting", when it clears the line or
// replaces it with a failure. A new wording has to keep that prefix, or the message stays after
// the connection is settled.
constexpr const char* kConnecting = "Connecting to lobby server\xE2\x80\xA6";

// The settings file is read once per launcher run, on the first frame of the page.
bool network_settings_loaded = false;

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Draws one table row in two layers: first a 32 pixel high Selectable across all columns, then the
// cell contents over it by moving the cursor back. The index i is also what selected_lobby stores,
// so it must be the index that get_lobby takes, not a count of drawn rows.
void lobby_row(LauncherModel* m, const LauncherTheme& th, int i, const NetplayLobbyInfo& row) {
  ImGui::TableNextRow(0, 32);
  ImGui::TableSetColumnIndex(0);
  // Each row uses the same widget labels, "##lobby_row" and "Join". The pushed index keeps their
  // ImGui ids apart, and the PopID at the end must be reached on each path.
  ImGui::PushID(i);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float top = start.y;
  // AllowItemOverlap lets the Join button, submitted later on top of this item, take its own
  // clicks. Without it the row-wide Selectable would claim them.
  if (ImGui::Selectable("##lobby_row", i == m->selected_lobby,
                        ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick |
                            ImGuiSelectableFlags_AllowItemOverlap,
                        ImVec2(0, 32))) {
    // Picking a row clears the old status first, so a message that np_join_selected sets on the
    // double click survives.
    m->lobby_status[0] = 0;
    m->selected_lobby = i;
    if (ImGui::IsMouseDoubleClicked(0)) np_join_selected(m);
  }
  // Lobby.
  ImGui::SetCursorScreenPos(ImVec2(start.x, top + (32 - ImGui::GetTextLineHeight()) / 2));
  np_draw_country_flag(th, row.country);
  // Room kind 1 gets its own tag, and the lock mark is added to either kind. A locked room of kind
  // 1 reads "name  [VEZ-Orad] [locked]".
  const char* suffix = row.room_kind == 1 ? (row.has_password ? "  [VEZ-Orad] [locked]" : "  [VEZ-Orad]")
                                          : (row.has_password ? "  [locked]" : "");
  char name[192], shown[96];  // shown cut at 95 bytes
  std::snprintf(name, sizeof name, "%s%s", row.name[0] ? row.name : "Unnamed lobby", suffix);
  emoji_display(name, shown, sizeof shown);
  ImGui::TextUnformatted(shown);
  // Players.
  char cell[48];
  ImGui::TableSetColumnIndex(1);
  std::snprintf(cell, sizeof cell, "%d/%d", row.players, row.room_size);
  ImGui::TextUnformatted(cell);
  // Spectators.
  ImGui::TableSetColumnIndex(2);
  // A room that allows spectators but has no capacity for them shows "No" as well, so "0/0" does
  // not appear here.
  if (row.spectators_allowed && row.spectator_capacity > 0) {
    std::snprintf(cell, sizeof cell, "%d/%d", row.spectators, row.spectator_capacity);
    ImGui::TextUnformatted(cell);
  } else {
    text(th.text_muted, "No");
  }
  // Latency.
  ImGui::TableSetColumnIndex(3);
  // A negative latency means there is no measurement and shows as a dash. An estimate gets a tilde
  // and the muted colour, such as "~45 ms" against a measured "45 ms".
  if (row.latency_ms < 0) {
    text(th.text_muted, "\xE2\x80\x94");
  } else {
    std::snprintf(cell, sizeof cell, row.latency_estimated ? "~%d ms" : "%d ms", row.latency_ms);
    if (row.latency_estimated)
      text(th.text_muted, cell);
    else
      ImGui::TextUnformatted(cell);
  }
  // Join.
  ImGui::TableSetColumnIndex(4);
  const float cell_w = ImGui::GetContentRegionAvail().x;
  // Centres the 64 by 24 button in its cell. With 80 pixels available the offset is (80 - 64) / 2
  // = 8, and top + 4 leaves 4 pixels above and below in the 32 pixel row. The max keeps a narrow
  // cell from pushing the button to the left.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x + std::max(0.0f, (cell_w - 64) / 2), top + 4));
  const bool allowed = m->netplay_enabled && launcher_model_netplay_disc_ready(m);
  if (!allowed) ImGui::BeginDisabled();
  const bool join = ImGui::Button("Join", ImVec2(64, 24));
  if (!allowed) ImGui::EndDisabled();
  if (join) {
    if (allowed) {
      m->selected_lobby = i;
      m->lobby_status[0] = 0;
      np_join_selected(m);
    } else {
      set_status(m, launcher_model_netplay_disc_text(m, "Mount the supported .cue dump before joining."));
    }
  }
  ImGui::PopID();
}

// Draws the status line and the lobby table inside the container opened by draw_netplay. The
// callbacks it uses may be null, and a missing lobby_count is treated as an empty list.
void lobbies_column(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* t) {
  text(eyebrow(th), "LOBBIES");
  if (m->lobby_status[0]) text(th.warning, m->lobby_status);
  ImGui::Spacing();
  // Called on each frame the list is drawn; np_push_blocks itself decides whether a hand-over is
  // due.
  np_push_blocks(m);
  // The table is given just two modes here: 1 stays 1 and each other value of net_mode becomes 2.
  // It runs before lobby_count, so the count is asked after the mode is set.
  if (t->set_net_mode) t->set_net_mode(t->user_data, m->net_mode == 1 ? 1 : 2);
  const int n = t->lobby_count ? t->lobby_count(t->user_data) : 0;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14, 3));
  if (ImGui::BeginTable("netplay_lobby_table", 5,
                        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY)) {
    ImGui::TableSetupColumn("Lobby", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Players", ImGuiTableColumnFlags_WidthFixed, 64);
    ImGui::TableSetupColumn("Spectators", ImGuiTableColumnFlags_WidthFixed, 82);
    ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 64);
    ImGui::TableSetupColumn("Join", ImGuiTableColumnFlags_WidthFixed, 80);
    ImGui::TableHeadersRow();
    if (n < 1) {
      ImGui::TableNextRow(0, 32);
      ImGui::TableSetColumnIndex(0);
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (32 - ImGui::GetTextLineHeight()) / 2);
      ImGui::TextUnformatted("No lobbies yet - host one.");
    }
    for (int i = 0; i < n; ++i) {
      NetplayLobbyInfo row{};
      // A row that cannot be fetched is skipped and the loop goes on, so the remaining rows keep
      // their own indices.
      if (!t->get_lobby || !t->get_lobby(t->user_data, i, &row)) continue;
      lobby_row(m, th, i, row);
    }
    ImGui::EndTable();
  }
  // Pops outside the BeginTable branch because the push also came before it. EndTable, by
  // contrast, may run only when BeginTable returned true.
  ImGui::PopStyleVar();
}

// Expects online_player_count and get_online_player to be set. draw_netplay checks both before it
// opens this column, so they are called here without a test.
void online_column(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* t) {
  const int n = t->online_player_count(t->user_data);
  text(eyebrow(th), "PLAYERS ONLINE");
  ImGui::SameLine();
  char count[16];
  // This is the table's raw count. It includes the local player and people hidden further down, so
  // it can be larger than the number of rows drawn.
  std::snprintf(count, sizeof count, "%d", n);
  text(th.text_muted, count);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Players on the lobby server for this game.");
  if (n < 1) {
    text(th.text_muted, "Nobody else is online for this game.");
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 3));
  if (ImGui::BeginTable("netplay_online_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY)) {
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Where", ImGuiTableColumnFlags_WidthFixed, 72);
    for (int i = 0; i < n; ++i) {
      NetplayOnlinePlayer p{};
      if (!t->get_online_player(t->user_data, i, &p)) continue;
      // Forces an end on the three strings at their last byte before they are compared or printed,
      // whatever the callback filled in.
      p.name[63] = p.account_id[39] = p.lobby_name[63] = 0;
      const int listed = p.account_id[0] ? vantor_moderation_value(p.account_id) : 0;
      // Moderation value 2 hides a player completely, while another non-zero value keeps the row
      // and adds "(ignored)". The local player is exempt and stays visible.
      if (!p.is_local && listed == 2) continue;
      ImGui::TableNextRow(0, 26);
      ImGui::TableSetColumnIndex(0);
      ImGui::PushID(i);
      np_draw_country_flag(th, p.country);
      char shown[96];
      emoji_display(p.name[0] ? p.name : "Player", shown, sizeof shown);
      if (p.is_local) {
        text(eyebrow(th), shown);
        ImGui::SameLine(0, 4);
        text(th.text_muted, "(you)");
      } else {
        ImGui::TextUnformatted(shown);
        // The menu belongs to the item drawn last, so this call has to come straight after the
        // name. Placed after the "(ignored)" text it would open from that text instead.
        np_player_menu(m, th, p.account_id, p.name, nullptr);
        if (listed != 0) {
          ImGui::SameLine();
          text(th.text_muted, "(ignored)");
        }
      }
      ImGui::TableSetColumnIndex(1);
      if (p.in_lobby) {
        if (p.hosting)
          text(good(th), "Hosting");
        else
          text(th.text, "In lobby");
        // The hover test refers to the "Hosting" or "In lobby" text just drawn. The tooltip goes
        // through "%s", so a percent sign in a room name is printed and not read as a format.
        if (p.lobby_name[0] && ImGui::IsItemHovered()) {
          char room[96];
          emoji_display(p.lobby_name, room, sizeof room);
          ImGui::SetTooltip("%s", room);
        }
      } else {
        text(th.text_muted, "Browsing");
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

// Counterpart of begin_container: closes the child window, then pops one style colour. Each
// begin_container in draw_netplay needs exactly one call, also when nothing was drawn between
// them.
void end_container() {
  imcompat::EndChild();
  ImGui::PopStyleColor();
}

// Writes the three lines through the safe store, so a failed write keeps the
// old file. The preferred address is the player's choice, else the advertised
// one; a placeholder shown while no address is known is stored as empty.
bool write_settings(const LauncherModel* m) {
  // The parent directory has to exist before the nested one. EEXIST counts as success, since on
  // later saves both are already there.
  if ((mkdir("saves", 0755) != 0 && errno != EEXIST) || (mkdir(kSettingsDir, 0755) != 0 && errno != EEXIST))
    return false;
  // The result can still be a placeholder when neither address is known, which is why it is tested
  // again below. With no preference and host_address "Unavailable", the line becomes
  // "preferred_ip=" and the loader skips it.
  const char* preferred = np_address_known(m->preferred_address) ? m->preferred_address : m->host_address;
  std::string body = "lobby_url=";
  body += m->lobby_url;
  body += "\npreferred_ip=";
  body += np_address_known(preferred) ? preferred : "";
  body += "\npreferred_port=";
  body += m->host_port;
  body += "\n";
  return duravur_atomic_file_store(kSettingsPath, body.data(), body.size()) != 0;
}

}  // namespace

// Both port searches, the guest's below and the host's in create_lobby, call through this pointer.
// Replacing it changes the answer for both; it must not be null.
LauncherUdpPortProbeFn g_udp_port_probe = launcher_udp_port_free;

// Tries to bind a UDP socket to the port on all local interfaces and closes it at once. The answer
// holds only for that moment, since nothing reserves the port afterwards. Failing to create a
// socket counts as not free.
bool launcher_udp_port_free(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(uint16_t(port));
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return bound;
}

// Writes the first free port of 7778 to 7809, 32 in all, as a bind address and returns 0, or
// returns -1 and leaves out untouched. The buffer must hold at least 64 bytes. If 7778 is taken
// and 7779 is free, the text ends in ":7779".
int launcher_udp_prepare_guest_bind(char* out) {
  for (int port = 7778; port <= 7809; ++port) {
    if (!g_udp_port_probe(port)) continue;
    std::snprintf(out, 64, "0.0.0.0:%d", port);
    return 0;
  }
  return -1;
}

// Reads key=value lines into the model and returns true once the file could be opened, even if no
// key was recognised. Unknown keys, lines without "=" and empty values are passed over, so fields
// not found keep what they had.
bool np_load_network_settings(LauncherModel* m) {
  FILE* f = duravur_open_bounded_file(kSettingsPath, kReadMaxSettings, nullptr, 0);
  if (!f) return false;
  char line[320];
  while (std::fgets(line, sizeof line, f)) {
    line[std::strcspn(line, "\r\n")] = 0;
    // Splits at the first "=" only, so a value may contain more of them: "lobby_url=x?a=b" gives
    // the key "lobby_url" and the value "x?a=b".
    char* eq = std::strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    const char* value = eq + 1;
    if (!value[0]) continue;
    if (std::strcmp(line, "lobby_url") == 0) {
      copy_str(m->lobby_url, sizeof m->lobby_url, value);
    } else if (std::strcmp(line, "preferred_ip") == 0) {
      if (!np_address_known(value)) continue;  // a placeholder an older build stored
      // Fills both fields: host_address is what is shown and advertised, preferred_address is what
      // np_refresh_host_ip looks for among the detected candidates.
      copy_str(m->host_address, sizeof m->host_address, value);
      copy_str(m->preferred_address, sizeof m->preferred_address, value);
    } else if (std::strcmp(line, "preferred_port") == 0) {
      copy_str(m->host_port, sizeof m->host_port, value);
    }
  }
  std::fclose(f);
  return true;
}

// Tells a usable address from null, empty text and the two placeholder texts. The comparison is
// exact, so a changed placeholder must be changed here too, or it would be saved and accepted for
// hosting.
bool np_address_known(const char* a) {
  return a && a[0] && std::strcmp(a, "Unavailable") != 0 && std::strcmp(a, "Detecting...") != 0;
}

void np_save_network_settings(const LauncherModel* m) {
  if (!write_settings(m))
    std::fprintf(stderr, "[vui] could not write %s: %s\n", kSettingsPath, std::strerror(errno));
}

// Sends the player name, starts a connection if none exists or is under way, and asks for the
// lobby list. Each path past the table check sets connect_requested, which stops draw_netplay from
// calling this again on the next frame.
void np_connect_and_list(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t) return;
  // 1, 2.
  if (t->set_player_name && m->settings.netplay_name[0]) t->set_player_name(t->user_data, m->settings.netplay_name);
  const bool connected = t->is_connected && t->is_connected(t->user_data) != 0;
  const auto list = [&] {
    if (t->request_lobby_list) t->request_lobby_list(t->user_data);
    m->connect_requested = 1;
  };
  // 3, 4.
  if ((t->is_connecting && t->is_connecting(t->user_data) != 0) || !t->connect_server) {
    // Reached while a connection is being made or when the table has no connect_server. The list
    // is still requested, but no second connection is started.
    list();
    if (!connected) set_status(m, kConnecting);
  } else if (connected) {
    list();
  } else {
    t->connect_server(t->user_data);
    list();
    set_status(m, kConnecting);
  }
}

// Fetches the selected row again by index rather than trusting what was drawn, since the list may
// have changed. Then it either opens the password prompt or finds a local port and joins. Each
// refusal with a message leaves it in lobby_status.
void np_join_selected(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t) return;
  // 1, 2.
  if (m->selected_lobby < 0) {
    set_status(m, "Select a lobby from the server list.");
    return;
  }
  NetplayLobbyInfo row{};
  if (!t->get_lobby || !t->get_lobby(t->user_data, m->selected_lobby, &row)) {
    set_status(m, "Selected lobby is no longer available.");
    return;
  }
  row.id[39] = 0;
  // 3.
  if (row.has_password) {
    // A locked room is not joined here: the password field is emptied, the prompt is opened and
    // the function ends. The join below therefore passes an empty password.
    m->join_password[0] = 0;
    m->join_password_open = 1;
    return;
  }
  // 4.
  if (!t->join_lobby) return;
  char bind_to[64];
  // The port is chosen before the join because join_lobby takes the local bind address as an
  // argument.
  if (launcher_udp_prepare_guest_bind(bind_to) != 0) {
    set_status(m, "No free UDP port near 7778. Try again.");
    return;
  }
  // 5.
  const int r = t->join_lobby(t->user_data, row.id, "", bind_to);
  if (r == -3) {
    set_status(m, "No LAN/Direct IP lobby at that address. If the host is online, join from the server list.");
    return;
  }
  if (r != 0) {
    set_status(m, "Could not join lobby.");
    return;
  }
  // 6.
  np_note_joined_room(m, row.id, row.room_size);
}

// Records in the model what kind of room was joined. An id such as "lan:host:7777" sets
// lobby_is_lan and stores "host:7777"; another id clears the LAN address. A room size of 1 or less
// is replaced by the model's maximum for that kind of room.
void np_note_joined_room(LauncherModel* m, const char* room_id, int room_size) {
  const bool lan = starts_with(room_id, "lan:");
  m->lobby_is_lan = lan ? 1 : 0;
  copy_str(m->lan_room_address, sizeof m->lan_room_address, lan ? room_id + 4 : "");
  m->lobby_room_size = room_size > 1 ? room_size : launcher_model_netplay_room_max_players(m, lan ? 1 : 0);
}

// Rebuilds the candidate list from the table's answers, then selects the preferred address if it
// is still present and the first candidate otherwise. It runs after the settings are loaded, so a
// saved preference takes part in the choice.
void np_refresh_host_ip(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t) return;
  // 1, 2.
  m->address_candidate_count = 0;
  // Drops empty addresses and repeats, so the first label reported for an address wins. The loop
  // below offers at most 8 candidates, which bounds the writes to the array.
  const auto add = [&](const NetplayAddressCandidate& c) {
    if (!c.address[0]) return;
    for (int i = 0; i < m->address_candidate_count; ++i)
      if (std::strcmp(m->address_candidates[i].address, c.address) == 0) return;
    m->address_candidates[m->address_candidate_count++] = c;
  };
  if (t->detect_host_address) {
    for (int i = 0; i < 8; ++i) {
      NetplayAddressCandidate c{};
      // The first index the table refuses ends the detection; later indices are not tried.
      if (!t->detect_host_address(t->user_data, i, &c)) break;
      c.address[63] = 0;
      c.label[63] = 0;
      add(c);
    }
  }
  // 3.
  if (m->address_candidate_count == 0 && t->detect_local_address) {
    NetplayAddressCandidate c{};
    // The single local address is a fallback, asked for when the detection above produced nothing.
    if (t->detect_local_address(t->user_data, c.address, sizeof c.address) && c.address[0]) {
      c.address[63] = 0;
      copy_str(c.label, sizeof c.label, "Local network");
      add(c);
    }
  }
  // 4, 5.
  if (m->address_candidate_count == 0) {
    // Only the shown address becomes the placeholder. preferred_address is kept, so a later
    // refresh can still find the player's choice.
    copy_str(m->host_address, sizeof m->host_address, "Unavailable");
    return;
  }
  // Without a stored preference the address shown now is looked for, so a refresh does not move
  // the selection while that address is still detected. A placeholder matches no candidate and
  // leads to index 0.
  const char* wanted = m->preferred_address[0] ? m->preferred_address : m->host_address;
  int chosen = 0;
  for (int i = 0; i < m->address_candidate_count; ++i)
    if (std::strcmp(m->address_candidates[i].address, wanted) == 0) chosen = i;
  const char* address = m->address_candidates[chosen].address;
  copy_str(m->host_address, sizeof m->host_address, address);
  copy_str(m->preferred_address, sizeof m->preferred_address, address);
}

// Draws a text field that can be selected and copied but not edited. The same darkened background
// is used for the normal, hovered and active states, so it does not react like an editable one. A
// channel of 0.40 becomes 0.26.
void np_copyable_readonly_input(const char* id, char* text_buf, size_t size, const LauncherTheme& th) {
  ImVec4 bg = to_imvec4(th.control);
  bg.x *= 0.65f;
  bg.y *= 0.65f;
  bg.z *= 0.65f;
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, bg);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, bg);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, bg);
  ImGui::InputText(id, text_buf, size, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopStyleColor(4);
}

void draw_netplay_view(LauncherModel* m) {
  const int count = m->netplay_view_count;
  // A reference into the settings, so picking an entry below changes the stored view directly. An
  // index outside the list gives a null preview, and a null label within it shows as "*Unknown
  // item*".
  int& index = m->settings.netplay_view_index;
  const char* preview = index >= 0 && index < count && m->netplay_view_labels[index] ? m->netplay_view_labels[index]
                        : index >= 0 && index < count                               ? "*Unknown item*"
                                                                                    : nullptr;
  ImGui::SetNextItemWidth(200);
  if (imcompat::BeginCombo("Your display##netplay_view", preview)) {
    for (int i = 0; i < count; ++i) {
      const char* label = m->netplay_view_labels[i] ? m->netplay_view_labels[i] : "*Unknown item*";
      ImGui::PushID(i);
      if (ImGui::Selectable(label, i == index)) index = i;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Only changes your view. Other players can use a different size.");
}

// Runs the whole page once per frame: one-time setup, the name prompt, the first connection,
// polling, then layout. The order matters, because the setup supplies the server URL before
// connecting and polling comes before the status and lists are read.
void draw_netplay(LauncherModel* m, const LauncherTheme& th) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t) return;
  // 1.
  if (m->netplay_view_labels && m->netplay_view_count > 1) draw_netplay_view(m);
  // 2.
  if (!network_settings_loaded) {
    // Set before the load, so a missing or unreadable file is not tried again on each frame.
    network_settings_loaded = true;
    if (np_load_network_settings(m) && m->lobby_url[0] && t->set_lobby_url) t->set_lobby_url(t->user_data, m->lobby_url);
    if (t->browser_start_a) t->browser_start_a(t->user_data, 1);
    if (t->browser_start_b) t->browser_start_b(t->user_data, 1);
    np_refresh_host_ip(m);
  }
  // 3.
  if (!np_effective_name(m)[0] && !m->name_modal_open && !m->name_prompted) {
    // Marks the prompt as shown, so closing it without a name does not bring it back on the next
    // frame.
    m->name_prompted = 1;
    np_open_name_modal(m);
  }
  // 4.
  if (!m->connect_requested) {
    // Mode 1 requests its list without connecting to the lobby server; each other mode goes
    // through np_connect_and_list.
    if (m->net_mode == 1) {
      if (t->set_net_mode) t->set_net_mode(t->user_data, 1);
      if (t->request_lobby_list) t->request_lobby_list(t->user_data);
      m->connect_requested = 1;
      m->lobby_status[0] = 0;
    } else {
      np_connect_and_list(m);
    }
    // The selection is an index into the previous list and means nothing for the one just
    // requested.
    m->selected_lobby = -1;
  }
  // 5.
  if (t->poll) t->poll(t->user_data);
  // Comes right after the poll, so an error raised by it is shown in the same frame and before a
  // launch is tried.
  np_ingest_last_error(m, t);
  if (t->launch_ready && t->launch_ready(t->user_data) != 0) np_try_launch(m);
  // 6.
  if (t->is_connected && t->is_connected(t->user_data) != 0) {
    // Only a status that still begins with "Connecting" is touched here, so an error or other
    // message set meanwhile stays.
    if (starts_with(m->lobby_status, "Connecting")) m->lobby_status[0] = 0;
  } else if ((!t->is_connecting || t->is_connecting(t->user_data) == 0) && m->connect_requested &&
             starts_with(m->lobby_status, "Connecting")) {
    // Reached when the table is neither connected nor connecting although a connection was
    // requested. The new text lacks the "Connecting" prefix, so this branch does not fire again on
    // the next frame.
    set_status(m, "Could not reach lobby server.");
  }
  // 7.
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const bool online = m->net_mode != 1;
  // The player column needs both callbacks, online mode and at least 880 pixels of width. On a
  // narrower page the lobbies take the full width.
  const bool players = online && t->online_player_count && t->get_online_player && avail.x >= 880;
  const bool chat = online && t->server_chat_send && t->server_chat_count && t->server_chat_line &&
                    t->is_connected && t->is_connected(t->user_data) != 0;
  const float spacing = std::max(10.0f, 2 * ImGui::GetStyle().ItemSpacing.y);
  // Leaves 300 pixels for the player column and 20 for the gap, the same numbers used where that
  // column is placed. A width of 900 gives the lobbies 580.
  const float lobbies_w = players ? avail.x - 300 - 20 : avail.x;
  // Reserves the 230 pixel chat panel and its gap below the columns. With 700 pixels available and
  // a spacing of 10 the columns get 700 - 230 - 10 - 2 = 458. A height of 0 lets the child window
  // fill what is left.
  const float column_h = chat && avail.y > 430 ? avail.y - 230 - spacing - 2 : 0;
  // 8.
  begin_container("netplay_lobbies", ImVec2(lobbies_w, column_h), 0, 0);
  lobbies_column(m, th, t);
  end_container();
  // 9.
  if (players) {
    ImGui::SameLine(0, 20);
    begin_container("netplay_online", ImVec2(300, column_h), 0, 0);
    online_column(m, th, t);
    end_container();
  }
  // 10.
  if (chat) {
    // ImGui adds its own item spacing before and after the dummy, so that is subtracted to make
    // the whole gap equal to spacing. With ItemSpacing.y at 4, spacing is 10 and the dummy 2,
    // giving 4 + 2 + 4 = 10.
    ImGui::Dummy(ImVec2(0, std::max(0.0f, spacing - 2 * ImGui::GetStyle().ItemSpacing.y)));
    begin_container("netplay_server_chat", ImVec2(0, 230), 0, 0);
    draw_server_chat(m, th);
    end_container();
  }
}

// Makes the next draw_netplay run its one-time setup again, including the load of the settings
// file.
void np_pages_reset_browser_for_tests() { network_settings_loaded = false; }
