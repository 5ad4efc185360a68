/*
 * Draws one frame of the browse held in g_picker and turns a button press into a checked path or a
 * message. A click on a row either moves to that folder or fills the name field. The confirm
 * button runs the check of the current mode: a failed check sets the message and leaves the
 * browser open, a passed one hands the path on through finish.
 */
#include "launcher/views/file_browser.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <string>
#include <system_error>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/toolkit.h"

namespace fs = std::filesystem;

namespace {

// Follows links. The overload with an error code does not throw, so a missing or unreadable path
// simply counts as no folder.
bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Up, Home and a folder row move through here and empty the name. Typing in the folder field does
// not, so a relative name is kept and then lies in the newly typed folder.
void set_folder(const std::string& folder) {
  copy_str(g_picker.folder, sizeof g_picker.folder, folder.c_str());
  g_picker.name[0] = 0;
  g_picker.message[0] = 0;
}

void finish(bool in_popup, const char* path) {
  if (in_popup) ImGui::CloseCurrentPopup();
  builtin_picker_finish(path);
}

void confirm_folder(bool in_popup) {
  if (!is_folder(g_picker.folder)) {
    builtin_picker_set_message("Open an existing folder first.");
    return;
  }
  const std::string folder = g_picker.folder;
  finish(in_popup, folder.c_str());
}

// The name field's path: a relative name lies in the folder the browser
// shows, never in the program's working folder.
fs::path typed_target() {
  const fs::path name = g_picker.name;
  return name.has_root_directory() ? name : fs::path(g_picker.folder) / name;
}

void confirm_save(bool in_popup) {
  const fs::path name = g_picker.name;
  if (!g_picker.name[0] || !name.has_filename()) {
    builtin_picker_set_message("Type a file name to save as.");
    return;
  }
  const fs::path target = typed_target();
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(g_picker.folder);
  // The name may itself hold folders: sub/a.bin in /home/u needs /home/u/sub to exist, as nothing
  // here creates it.
  if (!is_folder(parent)) {
    builtin_picker_set_message("That folder does not exist.");
    return;
  }
  std::error_code ec;
  const bool exists = fs::exists(target, ec);
  // With the flag clear, an existing file takes two presses: the first arms the flag and shows the
  // message, the second finds it set and finishes. A new name finishes at once.
  if (ec || !exists || g_picker.overwrite_armed) {
    const std::string text = target.string();
    finish(in_popup, text.c_str());
    return;
  }
  // A file created exclusively cannot replace the old one: no Overwrite offer.
  if (g_picker.never_replace) {
    builtin_picker_set_message("That file already exists, and an existing file is never replaced. Type a new name.");
    return;
  }
  g_picker.overwrite_armed = true;
  builtin_picker_set_message("That file already exists. Press Overwrite to replace it.");
}

void confirm_open(bool in_popup) {
  // An empty name must stay empty, since joining it to the folder would give the folder's own path
  // with a trailing separator.
  const std::string chosen = g_picker.name[0] ? typed_target().string() : std::string();
  std::error_code ec;
  if (chosen.empty() || !fs::is_regular_file(chosen, ec) || !builtin_picker_matches(chosen)) {
    char text[256];
    if (!g_picker.filter_label.empty())
      std::snprintf(text, sizeof text, "Select an existing file matching: %s", g_picker.filter_label.c_str());
    else
      std::snprintf(text, sizeof text, "Select an existing file of the right type.");
    builtin_picker_set_message(text);
    return;
  }
  finish(in_popup, chosen.c_str());
}

}  // namespace

bool builtin_picker_list(const char* folder, int mode, std::vector<PickerEntry>* out) {
  out->clear();
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    // An error part way ends the loop but keeps the entries read so far, and the result is still
    // true.
    if (ec) break;
    // The target's kind for links and entries that record none; a broken link is left out.
    std::error_code kind_ec;
    const fs::file_status st = it->status(kind_ec);
    if (kind_ec || !fs::exists(st)) continue;
    const bool dir = fs::is_directory(st);
    if (mode == 2 && !dir) continue;
    if (!dir && !builtin_picker_matches(it->path().string())) continue;
    out->push_back({it->path(), dir});
  }
  // Names that differ only in ASCII letter case compare equal, so their order among themselves is
  // not fixed.
  std::sort(out->begin(), out->end(), [](const PickerEntry& a, const PickerEntry& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return lm_lower_ascii(a.path.filename().string()) < lm_lower_ascii(b.path.filename().string());
  });
  return true;
}

void draw_builtin_rom_picker_contents(LauncherModel* model, const LauncherTheme& theme, bool in_popup) {
  (void)model;
  // 1. Title and hints.
  // The texts wrap at the browser's width, which follows the window's.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(to_imvec4(theme.highlight), "%s", g_picker.title);
  ImGui::TextColored(to_imvec4(theme.text_muted), "Built-in browser (no desktop file-picker service required)");
  if (!g_picker.filter_label.empty())
    ImGui::TextColored(to_imvec4(theme.text_muted), "Showing: %s", g_picker.filter_label.c_str());
  ImGui::PopTextWrapPos();
  // 2.
  ImGui::Dummy(ImVec2(0, 6));
  // 3. The folder field; the listing follows the typed text.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Folder");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(std::min(500.0f, ImGui::GetContentRegionAvail().x));
  if (ImGui::InputText("##builtin_picker_directory", g_picker.folder, sizeof g_picker.folder,
                       ImGuiInputTextFlags_EnterReturnsTrue)) {
    if (is_folder(g_picker.folder))
      g_picker.message[0] = 0;
    else
      builtin_picker_set_message("That folder does not exist or cannot be opened.");
  }
  // 4. Up: the parent of the folder's full path ("/" stays "/"). 5. Home.
  const int moved = flow_buttons({{"Up", 82}, {"Home", 82}}, 30);
  if (moved == 0) set_folder(builtin_picker_parent(g_picker.folder));
  if (moved == 1) {
    if (const char* home = std::getenv("HOME")) set_folder(home);
  }
  // 6-7. The listing, read again every frame.
  std::vector<PickerEntry> entries;
  // The listing call stands first so that entries is filled even while a message shows. The
  // general text is set only when there is no message, so it does not replace a more precise one.
  if (!builtin_picker_list(g_picker.folder, g_picker.mode, &entries) && !g_picker.message[0])
    builtin_picker_set_message("Unable to open this folder.");
  // 8. One row per entry.
  // The listing is 300 units tall, less in a low window (three rows at
  // least); what the browser's frame cannot show scrolls inside it.
  const float least = 3 * ImGui::GetTextLineHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y;
  // A window 900 units high gives 480, cut to 300; 600 gives 180; 400 gives -20 and is raised to
  // least. std::clamp requires least to be no greater than 300.
  const float list_h = std::clamp(ImGui::GetMainViewport()->Size.y - 420.0f, least, 300.0f);
  ImGui::BeginChild("##builtin_picker_entries", ImVec2(0, list_h), true);
  std::string clicked_folder;
  for (const PickerEntry& e : entries) {
    const std::string full = e.path.string();
    // ImGui hides the text after ## but counts it in the row's ID, so rows with the same name in
    // different folders stay distinct.
    const std::string label = (e.is_dir ? "[Folder] " : "") + e.path.filename().string() + "##" + full;
    const bool selected = !e.is_dir && builtin_picker_full_path(full) == g_picker.name;
    if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (e.is_dir) {
        clicked_folder = full;
      } else {
        // The full path: the name field joins a relative name to the folder.
        copy_str(g_picker.name, sizeof g_picker.name, builtin_picker_full_path(full).c_str());
        g_picker.message[0] = 0;
      }
    }
  }
  ImGui::EndChild();
  if (!clicked_folder.empty()) set_folder(clicked_folder);
  // 9. The name field.
  if (g_picker.mode == 0 || g_picker.mode == 1) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(g_picker.mode == 0 ? "File" : "Save as");
    ImGui::SameLine();
    // Cleared on use, or the field would take the keyboard back on every frame. The focus goes to
    // the next widget, so the call must stand after the label.
    if (g_picker.focus_name) {
      ImGui::SetKeyboardFocusHere();
      g_picker.focus_name = false;
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    // Typing withdraws a pending overwrite, and the button below reads "Save here" again in the
    // same frame.
    if (ImGui::InputText("##builtin_picker_selected", g_picker.name, sizeof g_picker.name))
      g_picker.overwrite_armed = false;
  }
  // 10.
  if (g_picker.message[0]) ImGui::TextColored(to_imvec4(theme.warning), "%s", g_picker.message);
  // 11-12. Confirm and Cancel.
  ImGui::Dummy(ImVec2(0, 6));
  const char* confirm = g_picker.mode == 2                             ? "Use this folder"
                        : g_picker.mode == 1 && g_picker.overwrite_armed ? "Overwrite"
                        : g_picker.mode == 1                             ? "Save here"
                                                                         : "Use selected file";
  const int mode = g_picker.mode;
  const int pressed = flow_buttons({{confirm, 180}, {"Cancel", 110}}, 34);
  if (pressed == 0) {
    if (mode == 2)
      confirm_folder(in_popup);
    else if (mode == 1)
      confirm_save(in_popup);
    else
      confirm_open(in_popup);
  }
  // A null path reports the cancel. Finishing is the last step of the frame, so nothing here reads
  // g_picker after the completion has run.
  if (pressed == 1) finish(in_popup, nullptr);
}
