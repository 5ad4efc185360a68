/*
 * Keeps the player's ignore and block choices usable in netplay. The context menu and the list
 * window both change entries through vantor_moderation_set, where 0 removes an entry, 1 ignores
 * and 2 blocks. Separately, np_push_blocks turns the blocked entries into one text and hands it to
 * the netplay layer, but only when that text or the connection has changed, so it can be called
 * repeatedly. The menu opens the list window and the report form just by setting flags in the
 * model.
 */
#include "launcher/netplay/moderation_menu.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

namespace {

// The list as last sent; it means something only while s_was_connected is set.
char s_last[10496];
bool s_was_connected = false;

void muted(const LauncherTheme& theme, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(theme.text_muted));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

}  // namespace

void np_push_blocks(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = m ? m->netplay_callbacks : nullptr;
  if (!m || !m->netplay_enabled || !t || !t->set_blocked_accounts) return;
  // The same size as s_last, so the copy below fits.
  char text[sizeof s_last];
  size_t used = 0;
  text[0] = 0;
  for (int i = 0; i < g_moderation_count; ++i) {
    if (g_moderation[i].kind != 2) continue;
    const size_t n = std::strlen(g_moderation[i].id), sep = used ? 1 : 0;
    // Counts the separator and the closing NUL. The list ends before the first id that does not
    // fit, so no id is ever cut in half.
    if (used + sep + n + 1 > sizeof text) break;
    if (sep) text[used++] = ';';
    std::memcpy(text + used, g_moderation[i].id, n);
    used += n;
    text[used] = 0;
  }
  if (t->is_connected && t->is_connected(t->user_data)) {
    // An unchanged list is skipped only within one connection. The first call after connecting
    // sends it even when it is empty or the same as before.
    if (s_was_connected && std::strcmp(s_last, text) == 0) return;
    s_was_connected = true;
    std::memcpy(s_last, text, used + 1);
    t->set_blocked_accounts(t->user_data, text);
  } else {
    // Forgetting the connection makes the next one receive the whole list again.
    s_was_connected = false;
  }
}

void np_push_blocks_reset_for_tests() {
  s_last[0] = 0;
  s_was_connected = false;
}

// Call it right after drawing the item that should open the menu. Without a message id the report
// entry is left out.
void np_player_menu(LauncherModel* m, const LauncherTheme& theme, const char* account_id, const char* name,
                    const char* message_id) {
  if (!m || m->net_mode != 2) return;
  if (!ImGui::BeginPopupContextItem("##player_menu")) return;
  char shown[96];
  emoji_display(name && *name ? name : "Player", shown, sizeof shown);
  muted(theme, shown);
  ImGui::Separator();
  if (!account_id || !*account_id) {
    muted(theme, "Signed-out players cannot be ignored:");
    muted(theme, "there is no account to remember.");
    ImGui::EndPopup();
    return;
  }
  const int v = vantor_moderation_value(account_id);
  // A block includes ignoring, so the entry is then ticked but disabled. When enabled, it switches
  // between 0 and 1.
  if (ImGui::MenuItem("Ignore Player", nullptr, v == 1 || v == 2, v != 2)) {
    vantor_moderation_set(account_id, name, v == 0 ? 1 : 0);
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", v == 2 ? "Already blocked, which includes this"
                                   : "Hide their chat. They can still be in your lobby.");
  // Removing a block goes to 0, not back to ignored.
  if (ImGui::MenuItem("Block Player", nullptr, v == 2)) vantor_moderation_set(account_id, name, v == 2 ? 0 : 2);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", "Hide their chat, hide them from the lists, and ask the matchmaker not to pair you.");
  const VantorLauncherCNetplayCallbacks* t = m->netplay_callbacks;
  if (m->netplay_enabled && message_id && *message_id && t && t->report_message) {
    ImGui::Separator();
    if (ImGui::MenuItem("Report Message...")) {
      // The form outlives this popup, so it gets its own copies, and whatever an earlier report
      // left behind is cleared.
      copy_str(m->report_message_id, sizeof m->report_message_id, message_id);
      copy_str(m->report_author, sizeof m->report_author, name && *name ? name : "Player");
      m->report_note[0] = 0;
      m->report_error[0] = 0;
      m->report_reason = 0;
      m->report_open = 1;
    }
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", "Send this line to the server's moderation queue. The server records what IT "
                              "relayed, not text from here.");
  }
  ImGui::Separator();
  if (ImGui::MenuItem("Moderation list...")) m->moderation_open = 1;
  ImGui::EndPopup();
}

void draw_moderation_window(LauncherModel* m, const LauncherTheme& theme) {
  if (!m || !m->moderation_open) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(520, 360), ImGuiCond_Appearing);
  bool open = true;
  if (ImGui::Begin("Moderation List##moderation_window", &open, ImGuiWindowFlags_NoCollapse)) {
    if (g_moderation_count == 0) muted(theme, "Nobody is ignored or blocked.");
    for (int i = 0; i < g_moderation_count; ++i) {
      const LauncherModerationEntry& e = g_moderation[i];
      ImGui::PushID(i);
      char shown[96];
      emoji_display(e.name[0] ? e.name : "Player", shown, sizeof shown);
      ImGui::TextUnformatted(shown);
      ImGui::SameLine();
      muted(theme, e.kind == 2 ? "blocked" : "ignored");
      ImGui::SameLine();
      muted(theme, e.id);
      ImGui::SameLine();
      // The entry (and any duplicate of its id) goes; the list is saved.
      if (ImGui::SmallButton("Remove")) {
        // e refers to the list that the next call edits, so the id is copied out first.
        char id[40];
        copy_str(id, sizeof id, e.id);
        vantor_moderation_set(id, nullptr, 0);
        ImGui::PopID();
        // The count and positions may have changed, so the remaining rows wait for the next frame.
        // The id is popped first to keep ImGui's stack balanced.
        break;
      }
      ImGui::PopID();
    }
  }
  // ImGui requires End even when Begin returned false, as it does for a collapsed window.
  ImGui::End();
  if (!open) m->moderation_open = 0;
}
