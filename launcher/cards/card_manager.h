// The memory-card manager's state and working core: the two card views as the
// card service lists them, the one path by which every edit reaches the
// service, the pending action that waits on unsaved changes, the pending
// card-file pick and the confirmation modals. UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/card_service.h"

struct ImVec2;

struct LauncherModel;

namespace cardview {

struct Save {
  std::string file_name, title, region, game_id, raw_title;
  uint64_t size = 0;
  uint32_t blocks = 0;
  std::vector<std::vector<uint8_t>> icon_frames;  // 1024 bytes each
};

struct Card {
  std::vector<Save> saves;
  std::vector<std::string> messages;
  bool block_used[15] = {};
  int32_t free_blocks = 0;
  bool valid = false;
  bool structure_valid = false;
};

struct View {
  std::filesystem::path path;
  bool read_only = false;
  Card card;
  std::string error;
  int32_t selected = -1;
  uint64_t generation = 0;
  bool loaded = false;
  bool dirty = false;
  bool writable = false;
};

// A save dragged from one pane to the other.
struct Drag {
  int32_t card = 0;
  uint64_t index = 0;
  uint64_t generation = 0;
};

}  // namespace cardview

namespace cardpicker {

struct Result {
  std::filesystem::path path;  // empty: nothing chosen
  std::string error;           // not empty: no pick was possible
};

// The platform's card-file picker for kind 0 (open a card image), 1 (a new
// card-image file), 2 (a save file to import) or 3 (the ".mcs" to write).
// This program's platform has none.
Result pick(int32_t kind, const std::filesystem::path& suggested);

// The platform's picker is replaceable (tests); null puts the built-in answer back.
using PickFn = Result (*)(int32_t kind, const std::filesystem::path& suggested);
PickFn set_platform(PickFn fn);

}  // namespace cardpicker

namespace card_manager_ui {

// The last listed generation (all 64 bits set).
inline constexpr uint64_t kCurrentGeneration = ~uint64_t(0);

struct Guard {
  int32_t kind = 0;  // 0 none, 1 open a chosen file, 2 reload, 3 close the window, 4 leave the launcher
  int32_t card = 0;
  std::filesystem::path path;
  std::function<void()> then;
  bool popup_open = false;
};

struct Picker {
  bool pending = false;
  int32_t kind = 0;
  std::filesystem::path path;
  std::function<void(const std::filesystem::path&)> done;
};

struct SavePrompt {
  bool active = false;
  bool popup_open = false;
  int32_t card = 0;
  uint64_t generation = 0;
  std::filesystem::path path;  // empty: the card's own file
};

struct DeletePrompt {
  bool active = false;
  bool popup_open = false;
  int32_t card = -1;
  uint64_t index = 0;
  uint64_t generation = 0;
  std::string file_name;
  std::string title;
};

extern std::string notice;
extern bool details;
extern bool open;
extern bool exit_ready;
extern Guard guard;
extern cardview::View cards[2];
extern const VantorCardServiceApi* api;
extern void* service;
extern int32_t details_slot;
extern SavePrompt save_prompt;
extern DeletePrompt delete_prompt;
extern Picker picker;

void sync();
// Fails with std::runtime_error carrying "No card service" or the service's message.
void command(VantorCardOp op, int card, uint64_t value, int target, const std::filesystem::path& path,
             bool confirmed, uint64_t generation);
bool save_now(int card, const std::filesystem::path& path);
void copy_entry(const cardview::Drag& drag, int target);
void copy_selected(LauncherModel* model, int card);
void continue_guard();
void shutdown();

// File requests: each fails with "A file selection is already pending" while
// a pick waits, before it changes anything.
void request_save(int card, bool as);
void request_open(int card, std::function<void()> then);
void request_import(int card);
void request_export(int card);
// The backup folder of location `which` (0 primary, 1 secondary) through the
// launcher's folder picker.
void request_backup_folder(LauncherModel* model, int which);
// The completion of that pick: the chosen folder, or null when cancelled.
void backup_folder_chosen(int which, const char* folder);

// The three confirmation modals; drawn once per frame inside the window.
void dialogs();

// The launcher loop's steps: before drawing, a close request while a card has
// unsaved changes becomes guard kind 4 (returns true: the close is withdrawn);
// after presenting, a pending pick is served.
bool hold_close_for_unsaved();
void serve_pick();

// The manager window ("Memory Card Manager"), drawn each frame while `open`
// is set: the backup locations, both card panes, the status line and the
// "Save details" modal. The model is only handed on to the pane actions.
void draw(LauncherModel* model);
// One card's pane (card 0 or 1) of the given size, and its toolbar (Open
// Card, Refresh, Save Card, Save Card As).
void pane(int card, ImVec2 size);
void toolbar(int card);
// `text` shortened to `width` pixels (widths rounded up to whole pixels):
// unchanged when it fits, else cut at a character start and followed by
// "...", or "..." alone.
std::string fit(std::string text, float width);

}  // namespace card_manager_ui
