// The chat panel both netplay chats share (the lobby's and the server's): a
// titled, scrolling log of chat lines with colour emoji, names that open the
// player menu, and an input field with a "Send" button. The chat itself
// belongs to the netplay layer, reached through four entries the caller
// fills from the netplay table. Lines of players on the moderation list are
// hidden.
#pragma once

#include <cstdint>

#include "launcher/netplay_callbacks.h"

struct LauncherModel;
struct LauncherTheme;

struct ChatPanelIo {
  void* user_data;
  int (*send)(void* user_data, const char* text);  // 0 accepted
  int (*line_count)(void* user_data);
  int (*get_line)(void* user_data, int index, NetplayChatLine* out);  // non-zero: filled
};

// Draws the panel into the current region, using its remaining height. A
// refused send puts `refusal` into the model's status line (lobby_status).
void draw_chat_panel(LauncherModel* model, const LauncherTheme& theme, const ChatPanelIo& io, const char* id,
                     const char* title, const char* empty_text, const char* hint, const char* refusal,
                     char* input /* 256 bytes */, uint32_t* seen, bool* focus);

// The lobby and server chats of the model's table; false (and nothing drawn)
// unless the table offers all three of the chat's entries.
bool draw_lobby_chat(LauncherModel* model, const LauncherTheme& theme);
bool draw_server_chat(LauncherModel* model, const LauncherTheme& theme);
