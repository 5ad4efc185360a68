// The moderation list seen from the netplay views: the hand-over of blocked
// account ids to the netplay table, the right-click player menu on names in
// chats and lists, and the launcher frame's moderation window. The list and
// its file live with the launcher's start-up assets (shell/platform_assets).
#pragma once

struct LauncherModel;
struct LauncherTheme;

// Hands the blocked ids to the table's set_blocked_accounts once per
// connection and again after each change.
void np_push_blocks(LauncherModel* model);
// Forgets what was handed over (tests).
void np_push_blocks_reset_for_tests();
// The right-click menu of the item drawn last (online mode only). The message
// id is given for chat lines only (null elsewhere).
void np_player_menu(LauncherModel* model, const LauncherTheme& theme, const char* account_id, const char* name,
                    const char* message_id);
// The moderation window, drawn while the model's moderation_open is set.
void draw_moderation_window(LauncherModel* model, const LauncherTheme& theme);
