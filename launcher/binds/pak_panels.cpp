// Controller paks: the pak-kind combo of a player's card, the pak card with
// the Transfer Pak body (a Game Boy cartridge file and its battery save, as
// the host's inspection describes them) and the dashboard's "tpak" panel.
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "launcher/binds/extra_views.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

// The array position is the mode: current_kind and pak_kind_picker index it with 0 for no pak and
// 1 for an enabled Transfer Pak, so the order must stay. A null body means the card shows its
// header alone.
const PakKind kPakKinds[2] = {
    {0, "None", nullptr},
    {1, "Transfer Pak", pak_body_transfer},
};

namespace {

// Guards the settings writes that follow a click or a file choice. Drawing goes on without it, so
// a port outside the range can still be shown but not changed.
bool port_valid(const LauncherModel* m, int port) { return port >= 0 && port < launcher_model_pak_ports(m); }

const PakKind& current_kind(const LauncherModel* m, int port) {
  return kPakKinds[launcher_model_tpak_enabled(m, port) ? 1 : 0];
}

// The part of a path after its last '/' or '\'.
const char* base_name(const char* path) {
  // Returns a pointer into `path`, not a copy. "roms/gb\game.gb" gives "game.gb", a path without
  // separators comes back whole, and one that ends in a separator gives an empty string.
  const char* base = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') base = c + 1;
  return base;
}

// `text` cut from the left to `width` pixels, at `pos` in the window.
void elided_at(ImVec2 pos, const char* text, float width, size_t buffer, const LauncherColor& colour) {
  // The text is cut to the smaller of `buffer` and these 160 bytes, so a larger `buffer` cannot
  // overrun the array.
  char shown[160];
  elide_left(text, width, shown, std::min(buffer, sizeof shown));
  ImGui::SetCursorPos(pos);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(colour));
  ImGui::TextUnformatted(shown);
  ImGui::PopStyleColor();
}

}  // namespace

void pak_kind_picker(LauncherModel* m, int port, float width) {
  const bool active = launcher_model_tpak_enabled(m, port);
  const int current = active ? 1 : 0;
  ImGui::PushID("pak");
  ImGui::SetNextItemWidth(width);
  const char* preview = kPakKinds[current].label ? kPakKinds[current].label : "";
  if (imcompat::BeginCombo("##pakkind", preview)) {
    for (int i = 0; i < 2; ++i) {
      ImGui::PushID(i);
      const bool chosen = ImGui::Selectable(kPakKinds[i].label ? kPakKinds[i].label : "", i == current);
      ImGui::PopID();
      // With two entries, a choice that differs from `current` is always the opposite state, so
      // `active` alone decides the value. Switching off stores -1, not the 0 that the Remove
      // button writes before it asks whether the port still counts as enabled.
      if (chosen && i != current && port_valid(m, port)) m->settings.tpak_mode[port] = active ? -1 : 1;
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

void draw_pak_card(LauncherModel* m, const LauncherTheme& th, int port, float width) {
  char id[16];
  std::snprintf(id, sizeof id, "pk%d", port);
  // Two nested children make the card, an outer container and an inner bordered one. They need
  // different ids, "pk0" and "pak0" for port 0, and each takes its height from its content.
  begin_container(id, ImVec2(width, 0), imcompat::kChildAutoResizeY, 0);
  std::snprintf(id, sizeof id, "pak%d", port);
  imcompat::BeginChild(id, ImVec2(width, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  ImGui::PushID(port);
  const PakKind& kind = current_kind(m, port);
  char header[64];
  // Ports count from 0 and players from 1: port 0 with a Transfer Pak reads "PLAYER 1 - TRANSFER
  // PAK" after the loop below, which raises ASCII letters only and leaves other bytes alone.
  std::snprintf(header, sizeof header, "%s %d - %s", "PLAYER", port + 1, kind.label ? kind.label : "");
  for (char* c = header; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
  eyebrow_tracked(header);
  if (kind.body) kind.body(m, th, port);
  ImGui::PopID();
  imcompat::EndChild();
  imcompat::EndChild();
  // Nothing in this function pushes a colour; this pop and the second EndChild close what
  // begin_container opened, so they must stay paired with it.
  ImGui::PopStyleColor();
}

// The cartridge file lives in tpak_paths and the battery save in tpak_rom_paths, whatever the
// names suggest. A null path changes nothing. A non-empty one also switches the pak on, and the
// inspection comes last so that it follows the new settings.
void pak_cart_chosen(LauncherModel* m, int port, const char* path) {
  if (!path || !port_valid(m, port)) return;
  copy_str(m->settings.tpak_paths[port], sizeof m->settings.tpak_paths[port], path);
  if (m->settings.tpak_paths[port][0]) m->settings.tpak_mode[port] = 1;
  lm_inspect_tpak(m, port);
}

// Unlike a cartridge choice, this leaves the pak mode as it is.
void pak_save_chosen(LauncherModel* m, int port, const char* path) {
  if (!path || !port_valid(m, port)) return;
  copy_str(m->settings.tpak_rom_paths[port], sizeof m->settings.tpak_rom_paths[port], path);
  lm_inspect_tpak(m, port);
}

// Places the picture, texts and buttons at fixed offsets from the starting cursor `o`, so a
// changed height means changing the offsets below it too. The port check keeps the per-port arrays
// within their four entries.
void pak_body_transfer(LauncherModel* m, const LauncherTheme& th, int port) {
  if (port < 0 || port > 3) return;
  const ImVec2 o = ImGui::GetCursorPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  const float content_w = std::min(avail, 420.0f);
  // Leaves 100 pixels for the picture column: 500 available gives 320, 300 gives 200, and 150
  // gives the minimum of 80, which may then run past the edge.
  const float text_w = avail > 420 ? 320.0f : std::max(80.0f, avail - 100);
  const char* cart = m->settings.tpak_paths[port];
  const char* save = m->settings.tpak_rom_paths[port];
  const bool has_cart = cart[0] != 0;
  const TpakInfo& info = m->tpak_info[port];
  const bool valid = m->tpak_info_valid[port] != 0;

  ImGui::SetCursorPos(o);
  image_fit(g_tex_transfer_pak, 88, 112);
  // Entry 0 is the cartridge picture for an empty port, a failed inspection or a colour outside 1
  // to 4, which also keeps the index within range.
  const int colour = has_cart && valid && info.cart_color >= 1 && info.cart_color <= 4 ? info.cart_color : 0;
  ImGui::SetCursorPos(ImVec2(o.x + 100, o.y));
  image_fit(g_tex_cart[colour], 28, 28);

  // The title found by the inspection comes first, then the bare file name, so a cartridge that
  // could not be read is still recognisable.
  const char* title = !has_cart ? "Empty" : valid && info.title[0] ? info.title : base_name(cart);
  elided_at(ImVec2(o.x + 132, o.y + 2), title, text_w - 32, 128, has_cart ? th.text : th.text_muted);
  char second[96];
  if (!has_cart)
    copy_str(second, sizeof second, "No cartridge");
  else if (valid && info.save_label[0] && info.save_id[0])
    std::snprintf(second, sizeof second, "%.31s  \u00b7  ID %.15s", info.save_label, info.save_id);
  else if (valid && info.save_label[0])
    std::snprintf(second, sizeof second, "%.31s", info.save_label);
  else
    copy_str(second, sizeof second, "No save data");
  elided_at(ImVec2(o.x + 132, o.y + 2 + ImGui::GetFontSize() + 4), second, text_w - 32, 128, th.text_muted);

  ImGui::SetCursorPos(ImVec2(o.x + 100, o.y + 48));
  // The callback copies the model pointer and the port and uses no other local, so it may run
  // after this function has returned. The model has to outlive the request.
  if (ImGui::Button(has_cart ? "Change cartridge..." : "Insert cartridge...", ImVec2(text_w, 28)))
    ui_pick_file(m, "Select Game Boy cartridge", {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                 [m, port](const char* path) { pak_cart_chosen(m, port, path); });
  if (!has_cart) {
    // The button ends at 76 pixels, above the foot of the 112-pixel picture box, so the cursor is
    // moved down to clear the picture.
    ImGui::SetCursorPos(ImVec2(o.x, o.y + 112));
    return;
  }
  ImGui::SetCursorPos(ImVec2(o.x + 100, o.y + 80));
  if (ImGui::Button("Remove", ImVec2(text_w, 26)) && port_valid(m, port)) {
    // `cart` and `save` point into these buffers while `has_cart` was read earlier. For the rest
    // of this frame the save section is still drawn, already with the default text; the empty
    // layout follows in the next frame.
    m->settings.tpak_paths[port][0] = 0;
    m->settings.tpak_rom_paths[port][0] = 0;
    m->settings.tpak_mode[port] = 0;
    lm_inspect_tpak(m, port);
    // An empty port would count as no pak at all: it keeps its empty Transfer Pak.
    if (!launcher_model_tpak_enabled(m, port)) m->settings.tpak_mode[port] = 1;
  }

  ImGui::SetCursorPos(ImVec2(o.x, o.y + 122));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  ImGui::TextUnformatted("Battery save");
  ImGui::PopStyleColor();
  char shown[160];
  elide_left(save[0] ? base_name(save) : "Default (runtime chooses)", content_w, shown, sizeof shown);
  ImGui::TextUnformatted(shown);
  // Two buttons and the gap between them fill content_w exactly.
  const float half = (content_w - th.space_sm) * 0.5f;
  if (ImGui::Button("Browse save...", ImVec2(half, 26)))
    ui_pick_file(m, "Select battery save", {"*.srm"}, "Game Boy battery save (.srm)",
                 [m, port](const char* path) { pak_save_chosen(m, port, path); });
  ImGui::SameLine(0, th.space_sm);
  if (ImGui::Button("Use default", ImVec2(half, 26)) && port_valid(m, port)) {
    // An empty save path stands for the default; the cartridge and the pak mode stay untouched.
    m->settings.tpak_rom_paths[port][0] = 0;
    lm_inspect_tpak(m, port);
  }
}

// Offers the panel only when the controller panel is hidden and at least one port has its pak
// enabled.
bool avail_tpak(const LauncherModel* m) {
  if (!m || !m->hide_controller_panel) return false;
  for (int p = 0; p < 4; ++p)
    if (launcher_model_tpak_enabled(m, p)) return true;
  return false;
}

void panel_tpak_draw(LauncherModel* m, const LauncherTheme* theme) {
  int ports[4];
  int n = 0;
  for (int p = 0; p < 4; ++p)
    if (launcher_model_tpak_enabled(m, p)) ports[n++] = p;
  // Besides skipping an empty panel, this keeps the clamp below valid, as its upper bound `n` must
  // not fall under 1.
  if (n == 0) return;
  const float gap = theme->space_md;
  const float avail = ImGui::GetContentRegionAvail().x;
  // Each column needs 300 pixels plus a gap, except that the last needs no gap, hence the gap
  // added to `avail`. With a gap of 12 and 620 available, 632 / 312 gives 2 columns of 304 each.
  // There are never more columns than cards.
  const int columns = std::clamp(int((gap + avail) / (300 + gap)), 1, n);
  float w = (avail - float(columns - 1) * gap) / float(columns);
  if (w < 1) w = avail;
  for (int i = 0; i < n; ++i) {
    // Cards in a row are joined by SameLine; the first card of each later row gets a vertical gap
    // instead.
    if (i % columns != 0)
      ImGui::SameLine(0, gap);
    else if (i > 0)
      ImGui::Dummy(ImVec2(0, gap));
    draw_pak_card(m, *theme, ports[i], w);
  }
}
