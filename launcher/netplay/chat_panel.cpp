/*
 * Draws a chat from callbacks and sends what the player types. Each wrapper takes its own entries
 * from the model's netplay table and hands the shared panel its own input buffer, last-seen serial
 * and focus flag, so the two chats keep separate state; both report a refused send in
 * lobby_status. The panel asks for the lines afresh on each draw and keeps only the serial of the
 * last one read, to tell when to scroll. Typed text goes the other way: field, trim,
 * emoji_restore, then the send entry.
 */
#include "launcher/netplay/chat_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/moderation_menu.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

namespace {

void colored(const LauncherColor& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(c));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

void colored_wrapped(const LauncherColor& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(c));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

// Sends the field's text without its outer spaces; true when it left.
void submit(LauncherModel* m, const ChatPanelIo& io, const char* refusal, char* input) {
  const char* start = input;
  while (*start == ' ') ++start;
  size_t n = std::strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  // A field that is empty or holds only spaces sends nothing and stays as it is.
  if (n == 0) return;
  // The field's 256 bytes include its end mark, so at most 255 bytes are copied and the added zero
  // still fits.
  char trimmed[256], plain[1024];
  std::memcpy(trimmed, start, n);
  trimmed[n] = 0;
  emoji_restore(trimmed, plain);
  // Only an accepted text empties the field; a refused one stays, so the player can send it again.
  // The panel needs a non-null `send`, while the other two functions may be null.
  if (io.send(io.user_data, plain) == 0) {
    input[0] = 0;
  } else {
    copy_str(m->lobby_status, sizeof m->lobby_status, refusal);
  }
}

}  // namespace

void draw_chat_panel(LauncherModel* m, const LauncherTheme& theme, const ChatPanelIo& io, const char* id,
                     const char* title, const char* empty_text, const char* hint, const char* refusal, char* input,
                     uint32_t* seen, bool* focus) {
  ImGui::PushID(id);
  colored(theme.accent, title);
  ImGui::Dummy(ImVec2(0, 4));
  const int n = io.line_count ? io.line_count(io.user_data) : 0;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Leaves room below the log for the input row: with 400 available, a 16 px font and padding 4,
  // the log gets 400 - (16 + 8 + 10) = 366. It never goes below 80.
  const float log_h =
      std::max(80.0f, ImGui::GetContentRegionAvail().y - (ImGui::GetFontSize() + 2 * style.FramePadding.y + 10));
  uint32_t last = 0;
  if (ImGui::BeginChild("##chat_log", ImVec2(0, log_h), true)) {
    ImGui::PushTextWrapPos(0.0f);
    if (n < 1) {
      colored_wrapped(theme.text_muted, empty_text);
    } else {
      for (int i = 0; i < n; ++i) {
        NetplayChatLine line;
        std::memset(&line, 0, sizeof line);
        if (!io.get_line || !io.get_line(io.user_data, i, &line)) continue;
        // The text fields are ended here, so a provider that fills one to its last byte cannot
        // make the reads below run on.
        line.name[sizeof line.name - 1] = line.message_id[sizeof line.message_id - 1] = 0;
        line.account_id[sizeof line.account_id - 1] = line.text[sizeof line.text - 1] = 0;
        // Taken before the moderation check, so a hidden player's line still counts as new and
        // scrolls the log.
        last = line.serial;
        char text[640];
        if (line.notice) {
          emoji_display(line.text, text, sizeof text);
          colored_wrapped(theme.text_muted, text);
          continue;
        }
        // The player's own lines and lines without an account id are not filtered; notices were
        // already drawn above.
        if (!line.local && line.account_id[0] && vantor_moderation_value(line.account_id) != 0) continue;
        // The line index keeps the ids of widgets made for one line apart from those of the
        // others.
        ImGui::PushID(i);
        char name[128];
        emoji_display(line.name[0] ? line.name : "?", name, sizeof name);
        colored(line.local ? theme.success : theme.highlight, name);
        if (!line.local) np_player_menu(m, theme, line.account_id, line.name, line.message_id);
        ImGui::SameLine(0.0f, 6.0f);
        emoji_display(line.text, text, sizeof text);
        ImGui::TextWrapped("%s", text);
        ImGui::PopID();
      }
    }
    // Scrolls to the end only when the last serial changed; doing it on each draw would pull back
    // a player who scrolled up to read.
    if (last != *seen) {
      ImGui::SetScrollHereY(1.0f);
      *seen = last;
    }
    ImGui::PopTextWrapPos();
  }
  // ImGui wants EndChild even when BeginChild returned false, so it stands outside the block.
  ImGui::EndChild();
  // The 80 kept free are the 8 px gap and the 72 px button.
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 80.0f);
  // Focus goes to the next widget, so this must come right before the field. The flag is cleared
  // so that it acts once.
  if (*focus) {
    ImGui::SetKeyboardFocusHere();
    *focus = false;
  }
  const bool entered =
      ImGui::InputTextWithHint("##chat_edit", hint, input, 256,
                               ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_EnterReturnsTrue,
                               emoji_input_callback);
  // Enter takes the focus from the field; this gives it back on the next draw, so the player can
  // go on typing.
  if (entered) *focus = true;
  ImGui::SameLine(0.0f, 8.0f);
  const bool pressed = ImGui::Button("Send", ImVec2(72.0f, 0.0f));
  if (entered || pressed) submit(m, io, refusal, input);
  ImGui::PopID();
}

namespace {

const VantorLauncherCNetplayCallbacks* table_of(const LauncherModel* m) {
  return m && m->netplay_callbacks ? m->netplay_callbacks : nullptr;
}

}  // namespace

bool draw_lobby_chat(LauncherModel* m, const LauncherTheme& theme) {
  const VantorLauncherCNetplayCallbacks* t = table_of(m);
  // Checked before anything is drawn, so false leaves the region untouched for the caller.
  if (!t || !t->lobby_chat_send || !t->lobby_chat_count || !t->lobby_chat_line) return false;
  const ChatPanelIo io{t->user_data, t->lobby_chat_send, t->lobby_chat_count, t->lobby_chat_line};
  draw_chat_panel(m, theme, io, "lobby_chat", "CHAT", "Say hello \xE2\x80\x94 everyone in the room sees this.",
                  "Message the lobby\xE2\x80\xA6", "Chat is not available in this room.", m->lobby_chat_input,
                  &m->lobby_chat_seen, &m->lobby_chat_focus);
  return true;
}

bool draw_server_chat(LauncherModel* m, const LauncherTheme& theme) {
  const VantorLauncherCNetplayCallbacks* t = table_of(m);
  if (!t || !t->server_chat_send || !t->server_chat_count || !t->server_chat_line) return false;
  const ChatPanelIo io{t->user_data, t->server_chat_send, t->server_chat_count, t->server_chat_line};
  draw_chat_panel(m, theme, io, "server_chat", "SERVER CHAT",
                  "Everyone online for this game sees this \xE2\x80\x94 no history, only what is said while you "
                  "are here.",
                  "Message everyone playing this game\xE2\x80\xA6", "Server chat is not available right now.",
                  m->server_chat_input, &m->server_chat_seen, &m->server_chat_focus);
  return true;
}
