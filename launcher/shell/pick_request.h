// Pick requests and their routing, and the built-in file browser's state.
//
// Every place that needs a file or a folder from the user builds a
// PickRequest and hands it to ui_pick. ui_pick serves it with a desktop
// dialog (answered before it returns) or, when desktop dialogs are switched
// off, missing or failing, hands it to the built-in browser, whose completion
// runs on a later frame when the user confirms or cancels. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/launcher_model.h"

// The chosen path, or null on cancel. A desktop answer points into
// g_pick_buf and is valid only during the call.
using PickDone = std::function<void(const char* path)>;

struct PickRequest {
  int32_t mode = 0;  // 0 open an existing file, 1 save a file, 2 choose a folder
  std::string title;
  std::vector<std::string> filters;
  std::string filter_label;
  std::string start_path;
  bool embedded = false;  // drawn inside the set-up wizard, not the frame's modal
  // Save mode for a file the completion creates exclusively: an existing file
  // is refused and never offered for replacement, and the browse starts
  // without a file name.
  bool never_replace = false;
  PickDone done;

  PickRequest() = default;
  PickRequest(PickRequest&&) = default;
  PickRequest& operator=(PickRequest&&) = default;
  PickRequest(const PickRequest&) = delete;
  PickRequest& operator=(const PickRequest&) = delete;
};

// Set when a desktop dialog was tried and failed; never cleared.
extern bool g_native_picker_failed;

void ui_pick(LauncherModel* model, PickRequest&& request);
void ui_pick_file(LauncherModel* model, const char* title, std::vector<std::string> patterns, const char* label,
                  PickDone done);
void ui_pick_folder(LauncherModel* model, const char* title, PickDone done);
PickRequest rom_pick_request(LauncherModel* model, const char* title, const char* const* patterns, int count,
                             const char* label, bool embedded);
// The content request's completion: a chosen path becomes the content
// (launcher_model_set_rom); a cancel changes nothing.
PickDone rom_pick_done(LauncherModel* model);
void request_rom_picker(LauncherModel* model, const char* title, const char* const* patterns, int count,
                        const char* label, bool embedded);
void request_bios_picker(LauncherModel* model, const char* title, bool embedded);

// A folder as a "file://" URL; false with an error text when it is not one.
bool launcher_directory_url(const char* folder, std::string* url, std::string* error);
// The URL text of an absolute, normal path.
std::string launcher_directory_path_url(const std::string& absolute_path);

// The built-in browser: one browse at a time, drawn by the frame's modal or
// by the set-up wizard (embedded).
struct BuiltinPickerState {
  bool open = false;
  bool embedded = false;
  bool focus_name = false;
  int32_t mode = 0;
  char title[96] = "Select file";
  char folder[kLmPathSize] = {};
  char name[kLmPathSize] = {};
  char message[256] = {};
  bool overwrite_armed = false;
  bool never_replace = false;  // from the request
  std::vector<std::string> filters;
  std::string filter_label;
  PickDone done;
};

extern BuiltinPickerState g_picker;

// Restarts the browser for `request`; a completion still held is dropped
// without being called.
void open_builtin_picker(LauncherModel* model, PickRequest&& request);
// Closes the browser, then runs the completion once with `path` (null: cancel).
void builtin_picker_finish(const char* path);
// The browser's file-name test: a case-blind suffix test against the patterns.
bool builtin_picker_matches(const std::string& path);
// The text with ASCII letters lower-cased byte by byte (the browser's and the
// gallery's name comparisons).
std::string lm_lower_ascii(std::string text);
// The path made absolute against the working folder and normal ("." and
// ".." resolved by name, no separator at the end but the root's): what the
// browser keeps as its folder and as a file chosen from its list, so that a
// browse opened at a relative folder joins nothing twice and goes up from it.
std::string builtin_picker_full_path(const std::string& path);
// The folder above the browser's folder ("/" for "/").
std::string builtin_picker_parent(const char* folder);
// Sets the message line (cut to its size).
void builtin_picker_set_message(const char* text);
