/*
 * Asks the user for a file or folder and passes the answer to the request's completion. ui_pick
 * first tries a zenity or kdialog dialog and then answers before it returns. If that is switched
 * off, absent or fails, the request moves into g_picker, the single state of the built-in browser,
 * and builtin_picker_finish answers later. The ROM and BIOS helpers build requests whose
 * completions update the model, while the path helpers supply full folders, parents, filter
 * matches and file URLs.
 */
#include "launcher/shell/pick_request.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "launcher/shell/content_select.h"
#include "launcher/shell/desktop_picker.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/setup_model.h"

namespace fs = std::filesystem;

// Set once a desktop dialog gives neither a choice nor a cancel. ui_pick does not read it, so the
// next request tries the desktop dialog again.
bool g_native_picker_failed = false;
// One state for the whole process, so only one built-in browse can be open at a time.
BuiltinPickerState g_picker;

namespace {

bool is_regular_file(const std::string& path) {
  // The error_code overload makes a path that cannot be examined count as not a file instead of
  // throwing.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string current_folder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

// Set, not empty and not exactly "0", "false" or "FALSE".
bool builtin_picker_forced() {
  // Other spellings still switch the built-in browser on: "no" and "False" both count as set.
  const char* v = std::getenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  if (!v || !*v) return false;
  return std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 && std::strcmp(v, "FALSE") != 0;
}

}  // namespace

// The completion may run before this returns or at some later time, so callers must not depend on
// either order.
void ui_pick(LauncherModel* model, PickRequest&& request) {
  // 1-2. Switched off or no desktop program: the built-in browser.
  if (builtin_picker_forced() || (!linux_have_cmd("zenity") && !linux_have_cmd("kdialog"))) {
    open_builtin_picker(model, std::move(request));
    return;
  }
  // 3. The patterns as a plain array; empty label and title count as absent.
  std::vector<const char*> patterns;
  // These pointers borrow the strings inside request.filters, so the request must not be moved
  // until the dialog call has returned.
  for (const std::string& f : request.filters) patterns.push_back(f.c_str());
  const char* const* pattern_array = patterns.empty() ? nullptr : patterns.data();
  const int count = int(patterns.size());
  const char* label = request.filter_label.empty() ? nullptr : request.filter_label.c_str();
  const char* title = request.title.empty() ? nullptr : request.title.c_str();
  // 4. The dialog of the mode.
  int result = -1;
  // The dialogs report 1 for a choice and 0 for a cancel. Any other value, including the initial
  // -1 for an unknown mode, leads on to the built-in browser.
  switch (request.mode) {
    case 0:
      result = launcher_try_pick_file(title, pattern_array, count, label, g_pick_buf, sizeof g_pick_buf);
      break;
    case 1:
      // Emptied first so that a path from an earlier pick cannot be taken for this one's answer.
      g_pick_buf[0] = 0;
      result = linux_pick_save(title, pattern_array, count, label, !request.never_replace);
      break;
    case 2:
      g_pick_buf[0] = 0;
      result = linux_pick_folder(title, request.start_path.empty() ? nullptr : request.start_path.c_str());
      break;
    default:
      break;
  }
  // 5. Answered at once, or on to the built-in browser with the same request.
  if (result == 1 || result == 0) {
    PickRequest done_with = std::move(request);
    // A cancel reaches the completion as null. The path lies in a shared buffer that the next pick
    // overwrites, so a completion that needs it longer has to copy it.
    if (done_with.done) done_with.done(result == 1 ? g_pick_buf : nullptr);
    return;
  }
  g_native_picker_failed = true;
  open_builtin_picker(model, std::move(request));
}

void ui_pick_file(LauncherModel* model, const char* title, std::vector<std::string> patterns, const char* label,
                  PickDone done) {
  PickRequest r;
  r.mode = 0;
  // A null title or label is stored as an empty string, which ui_pick treats as absent.
  r.title = title ? title : "";
  r.filters = std::move(patterns);
  r.filter_label = label ? label : "";
  r.done = std::move(done);
  ui_pick(model, std::move(r));
}

void ui_pick_folder(LauncherModel* model, const char* title, PickDone done) {
  PickRequest r;
  r.mode = 2;
  r.title = title ? title : "";
  r.done = std::move(done);
  ui_pick(model, std::move(r));
}

PickRequest rom_pick_request(LauncherModel* model, const char* title, const char* const* patterns, int count,
                             const char* label, bool embedded) {
  PickRequest r;
  r.mode = 0;
  r.title = title && *title ? title : "Select game file";
  // A null array gives no filters, and null entries within it are skipped.
  for (int i = 0; patterns && i < count; ++i)
    if (patterns[i]) r.filters.emplace_back(patterns[i]);
  if (label) r.filter_label = label;
  // A file to start beside: the current content, else the disc hint; never a folder.
  if (model && is_regular_file(model->rom_path)) {
    r.start_path = model->rom_path;
  } else if (const char* hint = std::getenv("VANTOR_DISC_HINT"); hint && is_regular_file(hint)) {
    r.start_path = hint;
  }
  r.embedded = embedded;
  return r;
}

PickDone rom_pick_done(LauncherModel* model) {
  // The lambda keeps the bare model pointer, so the model must live until the pick is answered. A
  // cancel leaves the current content untouched.
  return [model](const char* path) {
    if (path) launcher_model_set_rom(model, path);
  };
}

void request_rom_picker(LauncherModel* model, const char* title, const char* const* patterns, int count,
                        const char* label, bool embedded) {
  PickRequest r = rom_pick_request(model, title, patterns, count, label, embedded);
  r.done = rom_pick_done(model);
  ui_pick(model, std::move(r));
}

void request_bios_picker(LauncherModel* model, const char* title, bool embedded) {
  PickRequest r;
  r.mode = 0;
  r.title = title && *title ? title : "Select BIOS file";
  // The configured patterns are used when present; otherwise two common BIOS extensions apply.
  if (model && model->bios_patterns && model->bios_pattern_count > 0) {
    for (int i = 0; i < model->bios_pattern_count; ++i)
      if (model->bios_patterns[i]) r.filters.emplace_back(model->bios_patterns[i]);
    r.filter_label = model->bios_filter_label ? model->bios_filter_label : "BIOS image";
  } else {
    r.filters = {"*.bin", "*.rom"};
    r.filter_label = "BIOS image (.bin .rom)";
  }
  // The current BIOS path, even when that file is gone.
  if (model && model->settings.bios_path[0]) r.start_path = model->settings.bios_path;
  r.embedded = embedded;
  // Holds the model pointer until the answer arrives, which may be after this function has
  // returned.
  r.done = [model](const char* path) {
    if (path) launcher_model_request_bios_path(model, path);
  };
  ui_pick(model, std::move(r));
}

std::string launcher_directory_path_url(const std::string& text) {
  std::string url;
  if (text.rfind("//", 0) == 0)
    url = "file:";
  else if (text.rfind("/", 0) == 0)
    url = "file://";
  else
    url = "file:///";
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    // The unsigned type matters for bytes of 0x80 and above: a negative char would give a bad
    // index into kHex. Encoding goes byte by byte, so a space becomes %20 and a two-byte UTF-8
    // letter becomes two escapes.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    // Only the colon of a leading drive such as "C:/" stays plain; one elsewhere becomes %3A.
    const bool drive_colon = c == ':' && i == 1 && text.size() > 2 && text[2] == '/';
    if (plain || drive_colon) {
      url += char(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

bool launcher_directory_url(const char* folder, std::string* url, std::string* error) {
  // Both outputs are cleared first, so on failure `url` is empty and `error` holds the reason.
  // Neither pointer may be null.
  url->clear();
  error->clear();
  if (!folder || !*folder) {
    *error = "No folder selected.";
    return false;
  }
  // The error_code calls report file system errors, but building paths and strings can still
  // throw; the catch turns that into an ordinary failure.
  try {
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    if (ec) {
      *error = ec.message();
      return false;
    }
    if (fs::is_directory(absolute, ec)) {
      *url = launcher_directory_path_url(absolute.lexically_normal().string());
      return true;
    }
    *error = ec ? ec.message() : "The selected folder does not exist.";
    return false;
  } catch (const std::exception& e) {
    url->clear();
    *error = std::string("Invalid folder path: ") + e.what();
    return false;
  }
}

void open_builtin_picker(LauncherModel* model, PickRequest&& request) {
  // 1. Reset; a completion still held is dropped unanswered.
  g_picker = BuiltinPickerState{};
  // 2. The request's mode, patterns, label and completion.
  g_picker.open = true;
  g_picker.mode = request.mode;
  g_picker.embedded = request.embedded;
  g_picker.never_replace = request.never_replace;
  g_picker.filters = std::move(request.filters);
  g_picker.filter_label = std::move(request.filter_label);
  g_picker.done = std::move(request.done);
  // 3. The title, or the mode's own.
  const char* title = !request.title.empty()  ? request.title.c_str()
                      : request.mode == 2     ? "Select folder"
                      : request.mode == 1     ? "Save file"
                                              : "Select file";
  copy_str(g_picker.title, sizeof g_picker.title, title);
  // 4. The start: the request's path, the content, the AppImage's folder, HOME, the current folder.
  std::string candidate;
  const std::string& start = request.start_path;
  const char* appimage = std::getenv("VANTOR_APPIMAGE_PATH");
  const char* home = std::getenv("HOME");
  // A start path that no longer exists falls through to the next candidate instead of failing the
  // request.
  if (is_regular_file(start) || is_folder(start)) {
    candidate = start;
  } else if (model && is_regular_file(model->rom_path)) {
    candidate = model->rom_path;
  } else if (appimage && is_folder(fs::path(appimage).parent_path().string())) {
    candidate = fs::path(appimage).parent_path().string();
  } else if (home) {
    // HOME is taken unchecked here; the folder test further down replaces it if it is not a
    // folder.
    candidate = home;
  } else {
    candidate = current_folder();
  }
  // 5. A file preselects itself (not when choosing a folder, nor as the target
  // of a request that never replaces a file) and opens its folder.
  if (is_regular_file(candidate)) {
    // Made full before the parent is taken, since a bare "game.bin" has an empty parent. In /roms
    // it becomes "/roms/game.bin", and the folder is then "/roms".
    candidate = builtin_picker_full_path(candidate);
    if (g_picker.mode != 2 && !g_picker.never_replace) copy_str(g_picker.name, sizeof g_picker.name, candidate.c_str());
    candidate = fs::path(candidate).parent_path().string();
  }
  // 6. Anything that is not a folder: the current folder.
  if (!is_folder(candidate)) candidate = current_folder();
  // 7. Kept as a full path: a relative one would be joined again to the
  // names picked from it, and has no parent to go up to.
  candidate = builtin_picker_full_path(candidate);
  copy_str(g_picker.folder, sizeof g_picker.folder, candidate.c_str());
  g_picker.focus_name = true;
}

void builtin_picker_finish(const char* path) {
  // Moved out before the reset below, which would otherwise destroy the completion without calling
  // it.
  PickDone done = std::move(g_picker.done);
  // Reset first, so the completion may open a new browse.
  g_picker = BuiltinPickerState{};
  if (done) done(path);
}

bool builtin_picker_matches(const std::string& path) {
  // No filters means that every file is shown.
  if (g_picker.filters.empty()) return true;
  const size_t slash = path.rfind('/');
  // Only the last path part is compared, and both sides are lowered, so "*.bin" matches
  // "/roms/GAME.BIN".
  const std::string name = lm_lower_ascii(slash == std::string::npos ? path : path.substr(slash + 1));
  for (const std::string& f : g_picker.filters) {
    const std::string p = lm_lower_ascii(f);
    if (p.empty() || p == "*" || p == "*.*") return true;
    // A star is understood only at the start, and the rest is compared literally as an ending. A
    // pattern without a leading star must equal the whole name, so "disc*.bin" matches only a file
    // of exactly that name.
    if (p.size() > 1 && p[0] == '*') {
      const std::string tail = p.substr(1);
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return true;
    } else if (p == name) {
      return true;
    }
  }
  return false;
}

std::string lm_lower_ascii(std::string text) {
  // Changes only A to Z, so the bytes of UTF-8 letters stay intact and the result does not depend
  // on the locale.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string builtin_picker_full_path(const std::string& path) {
  // An empty path stays empty instead of turning into the current folder.
  if (path.empty()) return path;
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) return path;
  full = full.lexically_normal();
  // A trailing slash leaves an empty last part, so "/roms/" is cut to "/roms". The root has no
  // file name either and is exempt, which keeps "/" as it is.
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
  return full.string();
}

std::string builtin_picker_parent(const char* folder) {
  const fs::path full = builtin_picker_full_path(folder ? folder : "");
  // The root has no relative part and is returned unchanged, so going up stops there: "/roms/a"
  // gives "/roms", and "/" gives "/".
  return full.has_relative_path() ? full.parent_path().string() : full.string();
}

void builtin_picker_set_message(const char* text) { copy_str(g_picker.message, sizeof g_picker.message, text); }
