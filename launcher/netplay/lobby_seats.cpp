// One row of a lobby seat table: drag handle, place label, flag and name,
// status word, latency and kick button; the drop of a dragged member on the
// row, which ends in the table's move, seat-request or swap-request slots;
// and, for the disc profile "psx", the P2 memory-card switch.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>

#include "launcher/netplay/emoji_render.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/moderation_menu.h"
#include "launcher/netplay/np_page_kit.h"

using npkit::set_status;
using npkit::text;

namespace {

// Shared by the table row, the drop target and the drag handle, so all three cover the same area.
// Centred text is offset from it too: a 16-pixel line starts (42 - 16) / 2 = 13 pixels down.
constexpr float kRowH = 42.0f;
constexpr const char* kHostCannotSpectate = "This room cannot run the match with the host in the spectator table.";

// The format has to take one string and then one int, in that order. A result longer than
// lobby_status is cut at its size.
void status_f(LauncherModel* m, const char* format, const char* a, int n) {
  std::snprintf(m->lobby_status, sizeof m->lobby_status, format, a, n);
}

// The table holding `slot`, and the row in it.
const LobbySeatView* find_slot(const LobbySeatView* views, int count, int slot, int* row) {
  for (int v = 0; v < count; ++v) {
    // A table owns the slots first_slot to first_slot + count - 1. With first_slot 8 and count 4,
    // slot 10 is row 2 and slot 12 belongs to no table. *row is written only on a match, so
    // callers have to test the returned pointer before using it.
    const int r = slot - views[v].first_slot;
    if (r >= 0 && r < views[v].count) {
      *row = r;
      return &views[v];
    }
  }
  return nullptr;
}

// A table without this slot counts as a refusal.
bool host_may_spectate(const VantorLauncherCNetplayCallbacks* np) {
  return np->host_can_spectate && np->host_can_spectate(np->user_data) != 0;
}

// Moves the member straight away, without asking them. The target slot is the table's first slot
// plus the row, while the message counts places from 1, so row 0 of the "P" table reads "P1". Only
// a non-zero result touches the status line.
void move_as_host(LauncherModel* m, const VantorLauncherCNetplayCallbacks* np, const NetplayMember& who, int from,
                  const LobbySeatView& target, int row) {
  if (!np->move_member) return;
  if (np->move_member(np->user_data, from, target.first_slot + row) != 0) {
    char text_buf[160];
    std::snprintf(text_buf, sizeof text_buf, "Could not move %s to %s%d.", who.name, target.prefix, row + 1);
    set_status(m, text_buf);
  }
}

// The local player asks for a place: a swap for a taken one, the seat for an open one.
void ask_for_place(LauncherModel* m, const VantorLauncherCNetplayCallbacks* np, bool from_spectators,
                   const LobbySeatView& target, int row) {
  const int to = target.first_slot + row;
  if (target.present[row]) {
    const NetplayMember& taken = target.records[row];
    // A spectator swapping with the host would land the host in the spectator table, so this is
    // refused here before any request goes out.
    if (from_spectators && taken.is_host && !host_may_spectate(np)) {
      set_status(m, kHostCannotSpectate);
    } else if (!np->request_swap) {
      status_f(m, "%s%d is taken.", target.prefix, row + 1);
    } else if (np->request_swap(np->user_data, to) != 0) {
      char text_buf[160];
      std::snprintf(text_buf, sizeof text_buf, "Could not ask %s to swap seats.", taken.name);
      set_status(m, text_buf);
    }
  } else if (!np->request_slot || np->request_slot(np->user_data, to) != 0) {
    status_f(m, "Could not move to %s%d (seat refused by the host).", target.prefix, row + 1);
  }
}

}  // namespace

// A model without a profile, or a profile without an id, is simply not psx.
bool lobby_profile_is_psx(const LauncherModel* m) {
  return m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0;
}

bool lobby_card_available(const LauncherModel* m) {
  if (!m->settings.memcard_enabled[0]) return false;
  return !m->settings.memcard_paths[0][0] || !m->memcard_inspected[0] || m->memcard_formatted[0];
}

// Decides who may do what with the dropped row. The host moves other members directly. The host's
// own row is moved directly when a spectator table is involved and the room permits it. Everyone
// else, and the host going from seat to seat, has to ask through ask_for_place, and only for their
// own row. A guest dropping somebody else's row changes nothing.
void lobby_seat_drop(LauncherModel* m, const VantorLauncherCNetplayCallbacks* np, const LobbySeatView& view, int row,
                     const LobbySeatView* views, int view_count, bool local_is_host, const void* data, int size) {
  // The size has to match the int32 that draw_lobby_seat_row puts in the payload. The bytes are
  // copied out because a void pointer promises neither type nor alignment.
  if (!data || size != 4) return;
  int32_t from = 0;
  std::memcpy(&from, data, 4);
  const int to = view.first_slot + row;
  int from_row = 0;
  // The slot was stored when the drag began, and the tables may have shrunk since, so it is looked
  // up again in this frame's views.
  const LobbySeatView* source = find_slot(views, view_count, from, &from_row);
  // 1.
  if (from == to || !source) return;
  const NetplayMember& who = source->records[from_row];
  // The snapshot also copies records with an empty name and marks them as not present, so is_local
  // counts only together with the present flag.
  const bool self = source->present[from_row] && who.is_local;
  if (local_is_host && !self) {
    // 2.
    move_as_host(m, np, who, from, view, row);
    return;
  }
  // The host's own row needs more than a plain request here, because a host in the spectator table
  // depends on what the room can run.
  if (local_is_host && (source->is_spectator_table || view.is_spectator_table)) {
    // 3.
    if (np->move_member && host_may_spectate(np)) {
      move_as_host(m, np, who, from, view, row);
      return;
    }
    // Only a drop into the spectator table is refused. A host leaving it for a seat falls through
    // to step 5 and asks like any other player.
    if (view.is_spectator_table && !host_may_spectate(np)) {
      set_status(m, kHostCannotSpectate);
      return;
    }
  } else if (!self) {
    // 4.
    return;
  }
  // 5.
  ask_for_place(m, np, source->is_spectator_table, view, row);
}

namespace {

// Expects the cursor at the top of the cell, since the offset is added to its current position.
void centred_text(const LauncherColor& c, const char* s, float line_height) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kRowH - line_height) / 2);
  text(c, s);
}

// The first matching case wins, and each one sets the colour along with the word. A host in the
// spectator table therefore still reads "Host", and a member lacking both mods and files reads
// "Needs mods" until the mods are there.
const char* status_word(const NetplayMember& r, bool spectator_table, const LauncherTheme& th,
                        const LauncherColor** colour) {
  auto ready_word = [&]() {
    *colour = r.ready ? &npkit::good(th) : &th.warning;
    return r.ready ? "Connected" : "Not ready";
  };
  if (r.is_host) {
    *colour = &npkit::good(th);
    return "Host";
  }
  if (spectator_table) {
    *colour = &th.text_muted;
    return "Watching";
  }
  // Without a mods report the missing counts say nothing, so readiness alone decides.
  if (!r.mods_reported) return ready_word();
  if (r.missing_mods > 0) {
    *colour = &th.warning;
    return "Needs mods";
  }
  if (r.missing_files < 1) return ready_word();
  *colour = &th.warning;
  return "Needs files";
}

// Works on the last drawn item, so it has to be called right after the status word, with no widget
// in between.
void status_tooltip(LauncherModel* m, const NetplayMember& r, bool spectator_table) {
  if (!ImGui::IsItemHovered()) return;
  // The first match wins here as well. A guest who is not ready but has reported missing mods
  // skips the game-copy hint and ends at the BIOS line, if a BIOS was reported.
  if (spectator_table) {
    ImGui::SetTooltip("%s", "Runs the match in sync. Its controllers do not reach the game.");
  } else if (!r.is_host && !r.ready && (!r.mods_reported || (r.missing_mods <= 0 && r.missing_files <= 0))) {
    ImGui::SetTooltip("%s", "Has not selected their copy of the game yet.");
  } else if (r.mods_reported && r.missing_mods <= 0 && r.missing_files > 0) {
    const std::string labels = lobby_files_labels(m, r.files_needed);
    ImGui::SetTooltip("Has to select: %s", labels.c_str());
  } else if (r.bios_reported) {
    ImGui::SetTooltip("BIOS: %s%s", r.uses_open_bios ? "OpenBIOS" : "SCPH-1001",
                      r.has_bios_dump ? "" : " (no SCPH dump)");
  }
}

// The P2 row's memory-card switch, after the name.
void memcard_switch(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                    const NetplayMember& r, bool local_is_host, float line_height) {
  void* ud = np->user_data;
  // Without a memcard_sharing slot, sharing counts as allowed.
  const bool allowed = np->memcard_sharing ? np->memcard_sharing(ud) != 0 : true;
  const bool capable = r.memcard_capable, has_card = r.has_memcard, offered = r.memcard_offered;
  // The card is in play only when all four agree: the room allows it, the launcher can do it, a
  // card exists and its owner offers it.
  const bool card_in = allowed && capable && has_card && offered;
  const bool own = r.is_local;
  // The owner can flip their own offer while they have a card. The host can only switch sharing:
  // back on while it is off, or off while the card is in. A card that is allowed but not offered
  // gives the host nothing to click.
  const bool clickable = own ? capable && has_card : (local_is_host && (!allowed || card_in));
  ImGui::SameLine(0, 10);
  const float y = ImGui::GetCursorPosY();
  // Centres the 18-pixel button on the text line. With a 16-pixel line the offset is -1, so the
  // button starts slightly above the name.
  ImGui::SetCursorPosY(y + (line_height - 18) / 2);
  const bool pressed = ImGui::InvisibleButton("##p2_memcard", ImVec2(26, 18));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The drawn card is 14 by 16 pixels, smaller than the 26 by 18 area that takes the mouse.
  const ImVec2 c0(a.x + 6, a.y + 1), c1(b.x - 6, b.y - 1);
  // Filled means the card is in play. A plain outline means a card exists, or could be allowed by
  // the host. The faint border means there is nothing to bring.
  if (card_in) {
    LauncherColor fill = th.accent;
    fill.a *= hovered ? 0.55f : 0.35f;
    dl->AddRectFilled(c0, c1, ImGui::GetColorU32(to_imvec4(fill)), 2);
    dl->AddRect(c0, c1, ImGui::GetColorU32(to_imvec4(th.accent)), 2);
  } else if (has_card || (!allowed && capable)) {
    dl->AddRect(c0, c1, ImGui::GetColorU32(to_imvec4(hovered && clickable ? th.text : th.text_muted)), 2);
  } else {
    dl->AddRect(c0, c1, ImGui::GetColorU32(to_imvec4(th.border)), 2);
  }
  if (hovered && clickable) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (pressed && clickable && !ImGui::IsMouseDragging(0)) {
    // The owner sends the state of the local card together with the flipped offer. The host flips
    // sharing for the room: when the host may click, card_in means sharing is on, so 0 is sent,
    // and otherwise it is off and 1 is sent.
    if (own && np->set_local_memcard)
      np->set_local_memcard(ud, lobby_card_available(m) ? 1 : 0, offered ? 0 : 1);
    else if (!own && np->set_memcard_sharing)
      np->set_memcard_sharing(ud, card_in ? 0 : 1);
  }
  if (!hovered) return;
  char tip[512];
  // While sharing is allowed, the cases run from card in play, through a launcher that cannot do
  // it and a card not offered, to no card at all. The last two cases cover sharing being off.
  if (card_in) {
    std::snprintf(tip, sizeof tip,
                  "P2's memory card is in: %s brings their slot-1 card and it becomes\nslot 2 for everyone this match. "
                  "The host's slot-2 card is not used.%s",
                  r.name, clickable ? "\nClick to turn it off." : "");
  } else if (allowed && !capable) {
    std::snprintf(tip, sizeof tip, "%s's launcher cannot bring a memory card (older build).", r.name);
  } else if (allowed && has_card) {
    if (own)
      std::snprintf(tip, sizeof tip, "%s",
                    "Bring your memory card: your slot-1 card becomes slot 2 for\neveryone this match (needed for "
                    "card-duelling games where each\nplayer duels from their own card). Click to turn it on.");
    else
      std::snprintf(tip, sizeof tip, "%s has a memory card but has not offered it. Only %s can turn\nthat on.",
                    r.name, r.name);
  } else if (allowed) {
    if (own)
      std::snprintf(tip, sizeof tip, "%s",
                    "No memory card enabled in your slot 1. Enable one on the\ndashboard to bring it to the match.");
    else
      std::snprintf(tip, sizeof tip, "%s has no slot-1 memory card to bring.", r.name);
  } else if (capable) {
    std::snprintf(tip, sizeof tip,
                  "Guest memory cards are turned off by the host \xE2\x80\x94 the match uses the\nhost's slot choices "
                  "only.%s",
                  local_is_host ? "\nClick to allow P2's card." : "");
  } else {
    std::snprintf(tip, sizeof tip, "%s's launcher cannot bring a memory card (older build).", r.name);
  }
  ImGui::SetTooltip("%s", tip);
}

}  // namespace

// Has to run inside an open table with at least six columns. The view's arrays must stay valid for
// the whole call, because the drop handler reads them too.
void draw_lobby_seat_row(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                         const LobbySeatView& view, int row, const LobbySeatView* views, int view_count,
                         bool local_is_host, float line_height) {
  const int slot = view.first_slot + row;
  const bool present = view.present[row] != 0;
  // Read for empty rows as well, so each use of its fields below is guarded by present.
  const NetplayMember& r = view.records[row];
  char label[16];
  std::snprintf(label, sizeof label, "%s%d", view.prefix, row + 1);
  char name[96] = {};
  if (present) emoji_display(r.name, name, sizeof name);

  ImGui::TableNextRow(0, kRowH);
  // The widget names below are the same in each row; the slot number keeps their ids apart, across
  // both tables.
  ImGui::PushID(slot);
  // Column 0: the drop target over the whole row, and the drag handle.
  ImGui::TableSetColumnIndex(0);
  const ImVec2 row_start = ImGui::GetCursorPos();
  // Drawn first and across all columns, so a member can be dropped anywhere on the row. The
  // overlap flag lets the handle, the card switch and the kick button drawn on top still receive
  // the mouse.
  ImGui::Selectable("##member_row_drop", false, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap,
                    ImVec2(0, kRowH));
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kLobbySeatPayload))
      lobby_seat_drop(m, np, view, row, views, view_count, local_is_host, p->Data, p->DataSize);
    ImGui::EndDragDropTarget();
  }
  // Back to the start of the cell, so the handle lies over the drop target instead of below it.
  ImGui::SetCursorPos(row_start);
  ImGui::InvisibleButton("##member_drag_handle", ImVec2(28, kRowH));
  // The host can drag any occupied row, other players only their own. lobby_seat_drop checks the
  // rights again, as they may change while the drag is under way.
  const bool host_moves = local_is_host && np->move_member;
  const bool own_moves = present && r.is_local && (np->request_slot || np->request_swap);
  const bool draggable = present && (host_moves || own_moves);
  {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const ImU32 stroke = ImGui::GetColorU32(to_imvec4(draggable ? th.text_muted : th.border));
    // Three strokes, 14 pixels wide, at -4, 0 and +4 pixels from the centre of the handle.
    for (int k = -1; k <= 1; ++k)
      ImGui::GetWindowDrawList()->AddLine(ImVec2(c.x - 7, c.y + 4.0f * k), ImVec2(c.x + 7, c.y + 4.0f * k), stroke,
                                          1.5f);
  }
  if (draggable) {
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
      // ImGui copies the payload, so a local is enough. It has to stay four bytes wide, or the
      // drop handler ignores it.
      const int32_t payload = slot;
      ImGui::SetDragDropPayload(kLobbySeatPayload, &payload, sizeof payload);
      // Whatever is drawn before EndDragDropSource becomes the preview that follows the cursor.
      ImGui::TextUnformatted(label);
      ImGui::SameLine();
      ImGui::TextUnformatted(name);
      ImGui::SameLine();
      text(npkit::good(th), r.is_host ? "Host" : view.is_spectator_table ? "Watching" : "Connected");
      ImGui::EndDragDropSource();
    }
  }
  // Slot.
  ImGui::TableSetColumnIndex(1);
  centred_text(th.text, label, line_height);
  // Player / Spectator.
  ImGui::TableSetColumnIndex(2);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kRowH - line_height) / 2);
  if (present) {
    np_draw_country_flag(th, r.country);  // ends with SameLine when it draws
    ImGui::TextUnformatted(name);
    // The context menu attaches to the last item, which has to be the name. Rows pass no message
    // id, so the menu offers no report entry here.
    if (!r.is_local) np_player_menu(m, th, r.account_id, r.name, nullptr);
    // Slots count from 0, so slot 1 is the row labelled 2.
    if (lobby_profile_is_psx(m) && !view.is_spectator_table && slot == 1 && np->set_local_memcard)
      memcard_switch(m, th, np, r, local_is_host, line_height);
  } else {
    text(th.text_muted, view.is_spectator_table ? "Open seat" : "Open slot");
  }
  // Status.
  ImGui::TableSetColumnIndex(3);
  if (present) {
    const LauncherColor* colour = &th.text;
    const char* word = status_word(r, view.is_spectator_table, th, &colour);
    centred_text(*colour, word, line_height);
    status_tooltip(m, r, view.is_spectator_table);
  } else {
    centred_text(th.text_muted, "Waiting", line_height);
  }
  // Latency.
  ImGui::TableSetColumnIndex(4);
  // A negative latency gives a dash instead of a number, while 0 is printed as "0 ms".
  if (!present || r.is_local || r.latency_ms < 0) {
    centred_text(th.text_muted, "\xE2\x80\x94", line_height);
  } else {
    char ms[24];
    std::snprintf(ms, sizeof ms, "%d ms", r.latency_ms);
    centred_text(th.text, ms, line_height);
  }
  // Kick.
  ImGui::TableSetColumnIndex(5);
  const float x = ImGui::GetCursorPosX() + (ImGui::GetContentRegionAvail().x - 34) / 2;
  // The 34-pixel button leaves 8 pixels of the 42-pixel row, 4 above and 4 below. row_start is
  // used because the cursor height differs from column to column.
  ImGui::SetCursorPos(ImVec2(x, row_start.y + 4));
  const char* boot = "\xF0\x9F\xA5\xBE";
  if (present && local_is_host && !r.is_host && np->kick_member) {
    // The label is empty apart from its id, so the glyph is drawn over the button afterwards. The
    // call takes the slot number, not the row.
    if (ImGui::Button("##kick", ImVec2(34, 34))) np->kick_member(np->user_data, slot);
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 sz = ImGui::CalcTextSize(boot);
    ImGui::GetWindowDrawList()->AddText(ImVec2(a.x + (34 - sz.x) / 2, a.y + (34 - sz.y) / 2),
                                        ImGui::GetColorU32(ImGuiCol_Text), boot);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Kick player");
  } else {
    // Takes the same space as the button, so the column looks alike in each row and there is still
    // an item to hover for the reason.
    ImGui::Dummy(ImVec2(34, 34));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().FrameRounding);
    const ImVec2 sz = ImGui::CalcTextSize(boot);
    dl->AddText(ImVec2(a.x + (34 - sz.x) / 2, a.y + (34 - sz.y) / 2), ImGui::GetColorU32(ImGuiCol_TextDisabled), boot);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      // Tested in this order, the last text is reached only when the table has no kick_member
      // slot.
      const char* why = !local_is_host                ? "Only the host can kick"
                        : !present                    ? (view.is_spectator_table ? "Open seat" : "Open slot")
                        : r.is_host                   ? "Cannot kick the host"
                                                      : "Kick unavailable";
      ImGui::SetTooltip("%s", why);
    }
  }
  ImGui::PopID();
}
