// The binding tables of the controller page: the generic table with its
// "Auto Map All" sequence, the PSX gamepad and keyboard tables, and the texts
// of settings-backed pad codes. A cell only arms the capture; the capture
// turns the next input into a binding through the binds operations.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/binds_text.h"
#include "launcher/binds/controller_views.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/psx_pad_sources.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

// Both variables hold -1 while no sequence runs. The player is zero-based, and `s_automap_i`
// counts the steps already taken, so it starts at 0 and reaches the number of buttons when the
// last one has been armed.
int s_automap_player = -1;
int s_automap_i = -1;
// Where "Cancel Auto Map" was drawn (clipped to its window) and in which
// frame. Every step of the sequence arms a capture, and a click while a
// capture is armed reaches only the capture, so the input gate asks here.
ImVec2 s_cancel_min, s_cancel_max;
// Compared with ImGui's frame counter; -1 means that no cancel button has been noted.
int s_cancel_frame = -1;
// End times on ImGui's clock, in seconds. A notice is drawn as long as the clock is below its
// value, so 0 hides it.
double s_profile_saved_until = 0;
double s_kb_profile_saved_until = 0;

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The cap of 24 matches the `rows` arrays and the tables below, and without a profile the limit is
// 12. `arm` and `label_of` both refuse buttons at or above it.
int button_limit(const LauncherModel* m) { return m->profile ? std::min<int>(m->profile->pad_button_count, 24) : 12; }

// Never returns null: a missing profile, an index out of range and an unnamed button give "?".
// Callers can therefore measure and print the result without a test of their own.
const char* label_of(const LauncherModel* m, int b) {
  if (!m->profile || b < 0 || b >= button_limit(m)) return "?";
  const char* name = m->profile->pad_buttons[b].name;
  return name ? name : "?";
}

// The bindings live in the host's settings record instead of a store.
bool settings_mode(const LauncherModel* m) { return m->assist_bindings != 0; }

// Fills in a whole capture request for button `r`. The camera, assist and hotkey marks are cleared
// so that leftovers from an earlier capture cannot redirect the input. An out-of-range button
// returns before anything is written, which leaves the current capture state as it was.
// `capture_release_wait` and `map_all_active` are not touched here; the PSX tables set them around
// the call.
void arm(LauncherModel* m, int r, int slot, bool pad) {
  if (r < 0 || r >= button_limit(m)) return;
  m->capture_active = 1;
  m->capture_button = r;
  m->capture_slot = slot;
  m->capture_mouse_ok = 1;
  m->capture_camera = 0;
  m->capture_pad = pad;
  m->capture_assist = 0;
  m->capture_hotkey = 0;
}

// A negative `slot` matches whichever slot is armed, which suits tables that draw one button per
// cell.
bool key_armed(const LauncherModel* m, int b, int slot) {
  return m->capture_active && !m->capture_pad && !m->capture_assist && m->capture_button == b &&
         (slot < 0 || m->capture_slot == slot);
}
bool pad_armed(const LauncherModel* m, int b) {
  return m->capture_active && m->capture_pad && !m->capture_assist && m->capture_button == b;
}

// A binding button; an armed one in the highlight colour with its prompt.
bool bind_button(const LauncherTheme& th, const char* text, bool armed, const char* prompt, float width,
                 const LauncherColor* text_colour = nullptr) {
  // The two pushes depend on `armed` and `text_colour`, and the pops below repeat the same
  // conditions. Both must stay matched, or the colour leaks into the widgets drawn afterwards.
  if (armed) ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(th.highlight));
  if (text_colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(*text_colour));
  const bool clicked = text_button(armed ? prompt : text, ImVec2(width, 0));
  if (text_colour) ImGui::PopStyleColor();
  if (armed) ImGui::PopStyleColor();
  return clicked;
}

// Label column: the widest label + 20, at least `min`.
float label_column(const LauncherModel* m, const int* rows, int n, float min) {
  // Example: with `min` 70, a widest label of 61.3 pixels rounds up to 62 and gives a column of
  // 82, while a 40 pixel label leaves it at 70.
  float l = min;
  for (int i = 0; i < n; ++i) l = std::max(l, std::ceil(ImGui::CalcTextSize(label_of(m, rows[i])).x) + 20.0f);
  return l;
}

// The cell's label; the binding buttons start `column` pixels into the cell
// (6 pixels after a label that leaves less room).
void cell_label(const LauncherModel* m, const LauncherTheme& th, int b, float column) {
  // The cell's left edge has to be read before the label moves the cursor.
  const float x0 = ImGui::GetCursorScreenPos().x;
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(th.text_muted), "%s", label_of(m, b));
  const float used = std::ceil(ImGui::CalcTextSize(label_of(m, b)).x);
  ImGui::SameLine(0, 6);
  // Example with a column of 70: a 40 pixel label leaves 30, so the buttons start at x0 + 70. A 66
  // pixel label leaves only 4, so the cursor stays where `SameLine` put it.
  if (column - used > 6) ImGui::SetCursorScreenPos(ImVec2(x0 + column, ImGui::GetCursorScreenPos().y));
}

// `format` must hold exactly one %d, which receives the one-based player number.
void heading(const LauncherTheme& th, const char* format, int player) {
  char text[64];
  std::snprintf(text, sizeof text, format, player);
  ImGui::TextColored(to_imvec4(th.accent), "%s", text);
}

// A player whose `pad_instance` is 0 counts as being at rest, so nothing waits for a controller
// that is not there.
bool gamepad_busy(const LauncherModel* m, int p) {
  return m->pad_instance[p] != 0 && !launcher_input_gamepad_at_rest(m->pad_instance[p]);
}

// Escape as ImGui saw it, or still held: the capture takes the key event
// that cancels it, so the sequence also looks at the keyboard itself.
bool escape_pressed() {
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) return true;
  int count = 0;
  // SDL owns this array, and it shows the state as of the last pumped events. It is indexed by
  // scancode, hence the check against `count`.
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return keys && SDL_SCANCODE_ESCAPE < count && keys[SDL_SCANCODE_ESCAPE];
}

// The place of the "Cancel Auto Map" button just drawn, unless a modal
// window lies over it.
void note_cancel_button() {
  // The rectangle and visibility queries refer to the last item submitted, so this has to be
  // called directly after the button.
  if (ImGui::GetTopMostPopupModal() || !ImGui::IsItemVisible()) return;
  ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  r.ClipWith(ImGui::GetCurrentWindow()->ClipRect);
  // Clipping against a window that does not overlap the button leaves an empty or inverted
  // rectangle. Returning here keeps the old frame number, so the stale position is not taken for a
  // current one.
  if (r.GetWidth() <= 0 || r.GetHeight() <= 0) return;
  s_cancel_min = r.Min;
  s_cancel_max = r.Max;
  s_cancel_frame = ImGui::GetFrameCount();
}

void draw_generic(LauncherModel* m, const LauncherTheme& th, int p) {
  ctrlview::reload_all_players(m);
  const SystemProfile* prof = m->profile;
  const bool settings = settings_mode(m);
  // Settings-backed bindings have a single slot per button. Otherwise the profile decides, with 1
  // as the minimum, and a value above 1 selects the layout with two key slots.
  const int slots = settings ? 1 : std::max(1, prof ? int(prof->profile_flag_b) : 1);
  const bool pad_heading = settings || (prof && prof->profile_flag_c != 0);
  const bool gamepad = pad_heading && m->settings.source[p] == 2;
  heading(th, pad_heading ? "INPUT BINDINGS - PLAYER %d" : "KEYBOARD BINDINGS - PLAYER %d", p + 1);
  ImGui::Spacing();

  // Starts from the profile's full button count. If the profile has modes, the one whose value
  // equals the player's `six_button` setting replaces it; without a match the full count stays.
  int n = prof ? prof->pad_button_count : 12;
  if (ctrlview::profile_has_modes(m))
    for (int i = 0; i < prof->pad_mode_count; ++i)
      if (prof->pad_modes[i].value == m->settings.six_button[p]) {
        n = prof->pad_modes[i].button_count;
        break;
      }
  // Keeps the loop below inside the 24 entries of `rows`.
  n = clampi(n, 0, 24);
  int rows[24];
  for (int i = 0; i < n; ++i) rows[i] = i;
  const float L = label_column(m, rows, n, 70);
  // The buttons hold their listening prompt, and the columns that fit count
  // the space the table leaves between them.
  const char* prompt = slots == 1 && gamepad ? "[ press a button... ]" : "[ press a key... ]";
  // The prompt is measured as well, so that arming a cell does not make its button wider than the
  // column planned for it.
  const float B = std::max(slots == 1 ? 160.0f : 118.0f, button_fit_w(prompt, 0));
  // Width of a cell. Example with one slot: 70 + 160 + 16 = 246. With two slots of 118 it is 70 +
  // 118 + 6 + 118 + 16 = 328, the 6 being the space between the buttons.
  const float W = slots == 1 ? L + B + 16 : L + B + 6 + B + 16;
  const float gap = 2.0f * ImGui::GetStyle().CellPadding.x;
  // The profile's own order is used only when its columns times rows give exactly `n`. That keeps
  // each index computed in `button_at` within columns times rows, and makes every cell of the grid
  // a filled one.
  const bool ordered = prof && prof->gamepad_bind_order && prof->bind_order_a > 0 && prof->bind_order_b > 0 &&
                       prof->bind_order_a * prof->bind_order_b == n;
  // `k` columns need k * W + (k - 1) * gap, so adding one gap to both sides turns the fit into a
  // plain division. Example: room 800, W 246 and gap 8 give 808 / 254, which truncates to 3.
  const int columns =
      ordered ? prof->bind_order_a : clampi(int((ImGui::GetContentRegionAvail().x + gap) / (W + gap)), 1, 4);
  auto button_at = [&](int i) {
    // ImGui fills the table row by row, but the order list runs down the columns. Example with 3
    // columns of 4 rows: cell 4 is column 1, row 1, so it reads entry 1 * 4 + 1 = 5.
    return ordered ? int(prof->gamepad_bind_order[(i % columns) * prof->bind_order_b + i / columns]) : i;
  };
  if (ImGui::BeginTable("binds", columns, ImGuiTableFlags_SizingFixedFit)) {
    for (int c = 0; c < columns; ++c) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, W);
    for (int i = 0; i < n; ++i) {
      const int b = button_at(i);
      ImGui::TableNextColumn();
      // Several cells can show the same text, such as "(unbound)", so the button number keeps
      // their ImGui IDs apart.
      ImGui::PushID(b);
      cell_label(m, th, b, L);
      if (slots == 1 && !gamepad) {
        char text[64];
        if (settings) {
          // In this mode the stored value is an SDL scancode. Zero, negative and nameless codes
          // are shown as "(unbound)".
          const int32_t code = m->settings.key_bindings[p][b];
          const char* name = code > 0 ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
          copy_str(text, sizeof text, name && name[0] ? name : "(unbound)");
        } else {
          copy_str(text, sizeof text, m->key_labels[p][b]);
        }
        // Slot -1 lights the button for either slot, since this layout has only one button to show
        // it on.
        if (bind_button(th, text, key_armed(m, b, -1), "[ press a key... ]", B)) arm(m, b, 0, false);
      } else if (slots == 1) {
        char text[48];
        if (settings)
          settings_pad_label(m->settings.pad_bindings[p][b], text, 48);
        else
          copy_str(text, sizeof text, m->pad_labels[p][b][0] ? m->pad_labels[p][b] : "(unbound)");
        // Gives the controller button an ID scope of its own inside the cell's scope.
        ImGui::PushID("pad");
        if (bind_button(th, text, pad_armed(m, b), "[ press a button... ]", B)) arm(m, b, 0, true);
        ImGui::PopID();
      } else {
        // Slot 0 is the main key and slot 1 the alternate. The slot number is both the ID and the
        // value handed to `arm`, which tells the capture where to store the key.
        for (int s = 0; s < 2; ++s) {
          if (s) ImGui::SameLine(0, 6);
          ImGui::PushID(s);
          const char* text = s == 0 ? m->key_labels[p][b] : m->alt_labels[p][b];
          if (bind_button(th, text, key_armed(m, b, s), "[ press a key... ]", B)) arm(m, b, s, false);
          ImGui::PopID();
        }
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::Spacing();

  // Auto map: arms one button after the other, waiting for a held stick or
  // button to come to rest first.
  const int N = ordered ? prof->bind_order_a * prof->bind_order_b : n;
  // Another player's sequence is not advanced from this page, because the stored player must match
  // the one being drawn.
  const bool running = s_automap_i >= 0 && s_automap_player == p;
  if (running) {
    // Tested before the capture state, because a step normally has a capture armed while the user
    // presses Escape. Only the sequence is ended here; the armed capture deals with the key
    // itself.
    if (escape_pressed()) {
      s_automap_i = s_automap_player = -1;
    } else if (!m->capture_active) {
      // Without this wait, a button still held from the previous step could be taken as the answer
      // to the next one. A keyboard sequence goes on at once.
      if (!(gamepad && gamepad_busy(m, p))) {
        if (s_automap_i < N) {
          const int i = s_automap_i;
          const int b = ordered ? int(prof->gamepad_bind_order[i]) : i;
          // Advanced before arming, so while a capture listens this is the one-based number of its
          // step. If `arm` refuses the button, no capture starts and the next frame simply goes on
          // to the following one.
          ++s_automap_i;
          arm(m, b, 0, gamepad);
        } else {
          // Reached one pass after the last step, once its capture has ended, so the final button
          // still gets its turn.
          s_automap_i = s_automap_player = -1;
        }
      }
    }
  }
  // Tested again instead of reusing `running`, because the block above may just have ended the
  // sequence.
  if (s_automap_i >= 0 && s_automap_player == p) {
    if (ImGui::Button("Cancel Auto Map")) s_automap_i = s_automap_player = -1;
    note_cancel_button();
  } else if (ImGui::Button("Auto Map All")) {
    s_automap_i = 0;
    // Nothing is armed yet. The first step is taken on the next frame, and a sequence that was
    // running for another player is replaced.
    s_automap_player = p;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) {
    if (settings) {
      // Without known defaults the button does nothing in this mode. With them, keys and pad codes
      // are both restored, but only for this player.
      if (m->has_default_settings) {
        std::memcpy(m->settings.key_bindings[p], m->default_settings.key_bindings[p], sizeof m->settings.key_bindings[p]);
        std::memcpy(m->settings.pad_bindings[p], m->default_settings.pad_bindings[p], sizeof m->settings.pad_bindings[p]);
      }
    } else {
      // The binds operations count players from 1, the page from 0.
      launcher_binds_reset_player(m, p + 1);
    }
  }
  if (s_automap_i >= 0 && s_automap_player == p) {
    // The step being listened for is one behind the counter. Right after the start the counter is
    // 0 and the step -1, so the text names button 0.
    const int step = s_automap_i - 1;
    int b = step >= 0 && step < N ? (ordered ? int(prof->gamepad_bind_order[step]) : step) : 0;
    // No capture is armed while the sequence waits for the controller, so the user is told to let
    // go and not to press.
    if (gamepad && !m->capture_active && gamepad_busy(m, p)) {
      ImGui::TextColored(to_imvec4(th.warning), "Auto Map - release the controller to continue");
    } else {
      ImGui::TextColored(to_imvec4(th.highlight), "Auto Map %d/%d - press %s%s", s_automap_i, N, label_of(m, b),
                         gamepad ? " on the controller" : "");
    }
  } else if (m->capture_active) {
    ImGui::TextColored(to_imvec4(th.warning), "Listening... (Esc cancels, Backspace unbinds)");
  }
}

void place_save_button() {
  const float x = ImGui::GetWindowContentRegionMax().x - button_fit_w("Save Profile", 120);
  ImGui::SameLine();
  // Moves the cursor only to the right. In a narrow window the button stays directly behind the
  // previous one and does not cover it.
  if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
}

void psx_rows(int rows[24]) {
  for (int i = 0; i < 24; ++i) rows[i] = kPsxGamepadBindOrder[i];
}

// The widest of the texts a binding button shows, as a button width of at
// least `min_w` (a button grows to hold its text).
float widest_button(float min_w, std::initializer_list<const char*> fixed, const char* (*text)(const LauncherModel*, int, int, int),
                    const LauncherModel* m, int p, int slots) {
  // Takes the fixed texts first, then the current text of each of the 24 buttons in `slots` slots.
  // It is measured anew on each draw, so a long new binding name widens the columns straight away.
  float w = min_w;
  for (const char* t : fixed) w = std::max(w, button_fit_w(t, 0));
  for (int b = 0; b < 24; ++b)
    for (int s = 0; s < slots; ++s) w = std::max(w, button_fit_w(text(m, p, b, s), 0));
  return w;
}

// The PSX tables' shape in the room the page has: three columns of eight
// when they fit, else two or one with more rows; the cells keep their
// column-by-column order. The buttons are as wide as their widest text.
struct PsxTableFit {
  int columns = 3, rows = 8;
  float column_w = 0;
  int button_at(int r, int c) const {
    // Counts down the columns. Example with 8 rows: row 2 of column 1 is 1 * 8 + 2 = 10. Positions
    // past the 24 buttons give -1, which the table draws as an empty cell.
    const int i = c * rows + r;
    return i < 24 ? kPsxGamepadBindOrder[i] : -1;
  }
};
PsxTableFit fit_psx_table(float label_w, int slots, float button_w) {
  const float room = ImGui::GetContentRegionAvail().x;
  const float gap = 2.0f * ImGui::GetStyle().CellPadding.x;
  PsxTableFit f;
  // Example with two slots: a label column of 90 and buttons of 112 give 90 + 224 + 6 + 16 = 336.
  f.column_w = label_w + slots * button_w + (slots - 1) * 6 + 16;
  while (f.columns > 1 && f.columns * f.column_w + (f.columns - 1) * gap > room) --f.columns;
  // Rounds up so that no button is lost: 3, 2 and 1 columns give 8, 12 and 24 rows. One column is
  // kept even if it is wider than the room.
  f.rows = (24 + f.columns - 1) / f.columns;
  return f;
}

// One PSX table in its fitted shape: each button's cell gets its label, then
// `cell(b)` draws the button's bind buttons under the button's ID.
template <class Cell>
void draw_psx_table(const char* id, const PsxTableFit& fit, const LauncherModel* m, const LauncherTheme& th,
                    float label_w, Cell cell) {
  // `EndTable` may only be called when `BeginTable` returned true, hence the early return.
  if (!ImGui::BeginTable(id, fit.columns, ImGuiTableFlags_SizingFixedFit)) return;
  for (int c = 0; c < fit.columns; ++c) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, fit.column_w);
  for (int r = 0; r < fit.rows; ++r)
    for (int c = 0; c < fit.columns; ++c) {
      const int b = fit.button_at(r, c);
      ImGui::TableNextColumn();
      // Skipped after `TableNextColumn`, so the empty cell still takes its place in the row.
      if (b < 0) continue;
      ImGui::PushID(b);
      cell_label(m, th, b, label_w);
      cell(b);
      ImGui::PopID();
    }
  ImGui::EndTable();
}

// The unnamed last parameter only makes the signature fit `widest_button`; a PSX pad button has
// one text whatever the slot.
const char* psx_pad_text(const LauncherModel* m, int p, int b, int) {
  return m->pad_labels[p][b][0] ? m->pad_labels[p][b] : "(unbound)";
}
const char* psx_key_text(const LauncherModel* m, int p, int b, int s) {
  const char* t = s == 0 ? m->key_labels[p][b] : m->alt_labels[p][b];
  return t[0] ? t : "(unbound)";
}

void draw_psx_pad(LauncherModel* m, const LauncherTheme& th, int p) {
  int rows[24];
  psx_rows(rows);
  const float L = label_column(m, rows, 24, 90);
  ImGui::Spacing();
  // Both prompts are measured, so the width holds when the cell switches from waiting for a
  // release to listening.
  const float B = widest_button(140, {"[ release button... ]", "[ press a button... ]"}, psx_pad_text, m, p, 1);
  const PsxTableFit fit = fit_psx_table(L, 1, B);
  draw_psx_table("psx_pad_binds", fit, m, th, L, [&](int b) {
    const char* prompt = m->capture_release_wait ? "[ release button... ]" : "[ press a button... ]";
    if (bind_button(th, psx_pad_text(m, p, b, 0), pad_armed(m, b), prompt, B)) {
      // A click on a single cell ends a running Map All, so the capture does not carry on to other
      // buttons.
      m->map_all_active = 0;
      m->capture_release_wait = 0;
      arm(m, b, 0, true);
      // If the controller is being held at the moment of the click, the capture must first wait
      // for its release, or the held button would become the binding. This follows the reset two
      // lines up, so a wait left from before cannot survive.
      if (gamepad_busy(m, p)) m->capture_release_wait = 1;
    }
  });
  ImGui::Spacing();
  if (ImGui::Button("Map All Bindings")) {
    launcher_model_begin_map_all(m);
    // The same wait applies to the first step of Map All, but only if starting it really armed a
    // capture.
    if (m->capture_active && gamepad_busy(m, p)) m->capture_release_wait = 1;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) launcher_binds_reset_player(m, p + 1);
  place_save_button();
  // `text_button` stands first in the condition, so the button is drawn for each frame whatever
  // the later tests say; they only decide whether a click saves.
  if (text_button("Save Profile", ImVec2(120, 0)) && ctrlview::profile_is(m, "psx") && p <= 7) {
    const char* guid = m->settings.pad_guid[p];
    const char* path = psx_input_ini_path();
    char name[64];
    // The general name "Gamepad" says nothing about the device, so it is treated like an empty one
    // and replaced by a label made from the guid.
    if (m->pad_name[p][0] && std::strcmp(m->pad_name[p], "Gamepad") != 0)
      copy_str(name, sizeof name, m->pad_name[p]);
    else
      psx_fallback_pad_label(guid, name);
    // The store has to be initialised before the mapping is looked up. A pad without a mapping, or
    // a missing store, saves with the custom-name mark at 0.
    PadBindStore* store = ensure_init(&kPsxPadSpec, path);
    const PadMapping* map = store ? find_map(store, guid) : nullptr;
    const int saved = vui_pad_binds_save_profile(&kPsxPadSpec, path, guid, name, map ? map->name_custom : 0,
                                                 clampi(m->settings.deadzone[p], 0, 100));
    // The chosen name is taken over into the model and the labels are reloaded even if the write
    // failed; only the notice depends on the result.
    copy_str(m->pad_name[p], sizeof m->pad_name[p], name);
    reload_player_display(m, p + 1);
    // The notice stands for a written file only.
    if (saved) s_profile_saved_until = ImGui::GetTime() + 2.5;
  }
  if (m->capture_active && m->capture_pad && !m->capture_assist) {
    const char* tail = m->map_all_active ? " \u2014 Map All" : "";
    if (m->capture_release_wait)
      ImGui::TextColored(to_imvec4(th.warning), "Release Button (Esc cancels, Backspace unbinds)%s", tail);
    else
      ImGui::TextColored(to_imvec4(th.warning), "Map an input to %s (Esc cancels, Backspace unbinds)%s",
                         m->capture_button > 23 ? "?" : label_of(m, m->capture_button), tail);
  }
  if (ImGui::GetTime() < s_profile_saved_until) ImGui::TextColored(to_imvec4(th.accent), "Input Profile Saved!");
}

// Works on the displayed text and not on a code, so it must know the "(unbound)" placeholder that
// the display texts use.
bool bound(const char* text) { return text[0] && std::strcmp(text, "(unbound)") != 0; }

void draw_psx_keys(LauncherModel* m, const LauncherTheme& th, int p) {
  // Continues the line of the heading, so this function has to be called right after `heading`.
  ImGui::SameLine();
  ImGui::TextColored(to_imvec4(th.text_muted),
                     "  (click to rebind, right-click to clear; yellow = bound more than once)");
  ImGui::Spacing();
  int rows[24];
  psx_rows(rows);
  const float L = label_column(m, rows, 24, 90);
  auto text_of = [&](int b, int s) { return psx_key_text(m, p, b, s); };
  // Compares the texts of the 48 cells. A cell finds itself too, so a count of 1 means unique and
  // 2 or more means shared.
  auto uses = [&](const char* t) {
    int count = 0;
    for (int b = 0; b < 24; ++b)
      for (int s = 0; s < 2; ++s) count += std::strcmp(text_of(b, s), t) == 0;
    return count;
  };
  const float B = widest_button(112, {"[ press... ]", "-"}, psx_key_text, m, p, 2);
  const PsxTableFit fit = fit_psx_table(L, 2, B);
  draw_psx_table("psx_key_binds", fit, m, th, L, [&](int b) {
    for (int s = 0; s < 2; ++s) {
      if (s) ImGui::SameLine(0, 6);
      ImGui::PushID(s);
      const char* t = text_of(b, s);
      const bool is_bound = bound(t);
      // Unbound cells all carry the same placeholder, so they are excluded before the comparison;
      // otherwise they would be marked as duplicates.
      const bool twice = is_bound && uses(t) > 1;
      const bool armed = key_armed(m, b, s);
      // A duplicate gets the warning colour, an empty alternate the muted one, and anything else
      // the normal text colour. An empty alternate shows "-", while an empty primary keeps
      // "(unbound)".
      const LauncherColor* colour = twice ? &th.warning : (!is_bound && s == 1) ? &th.text_muted : nullptr;
      const char* shown = !is_bound && s == 1 ? "-" : t;
      if (bind_button(th, shown, armed, "[ press... ]", B, colour)) {
        m->map_all_active = 0;
        arm(m, b, s, false);
      }
      // Code 0 empties the slot. While a capture is armed the right click belongs to that capture,
      // which accepts mouse buttons, so clearing is blocked.
      if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !m->capture_active && is_bound)
        launcher_binds_set_button_slot(m, p + 1, b, s, 0);
      if (ImGui::IsItemHovered() && !armed) {
        const char* which = s == 0 ? "Primary" : "Alternate";
        if (twice) {
          // The other buttons holding the same text, in button order.
          std::string also;
          for (int ob = 0; ob < 24; ++ob) {
            // Only the hovered slot itself is left out. If the button's other slot holds the same
            // text, the button appears in its own list. Each button is named once, even if both
            // its slots match.
            bool same = false;
            for (int os = 0; os < 2; ++os)
              same |= !(ob == b && os == s) && std::strcmp(text_of(ob, os), t) == 0;
            if (!same) continue;
            const std::string add = (also.empty() ? "" : ", ") + std::string(label_of(m, ob));
            // Keeps the list to 159 characters and stops at the first label that would exceed it,
            // so later buttons are not named.
            if (also.size() + add.size() > 159) break;
            also += add;
          }
          ImGui::SetTooltip(
              "%s bind: %s\nAlso bound to: %s\nClick to rebind (key or mouse button), right-click to clear", which,
              t, also.c_str());
        } else {
          ImGui::SetTooltip("%s bind: %s\nClick to rebind (key or mouse button), right-click to clear", which, t);
        }
      }
      ImGui::PopID();
    }
  });
  ImGui::Spacing();
  if (ImGui::Button("Map All Bindings")) launcher_model_begin_map_all(m);
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) launcher_binds_reset_player(m, p + 1);
  place_save_button();
  if (text_button("Save Profile", ImVec2(120, 0)) && ctrlview::profile_is(m, "psx") && p <= 7) {
    const char* path = g_launcher_keybinds_path && g_launcher_keybinds_path[0] ? g_launcher_keybinds_path
                                                                               : "keybinds.ini";
    // The write puts out the key tables in memory, so they must be initialised from this path
    // before it.
    if (!s_psx_binds_init) vui_psx_binds_init(path);
    const int saved = psx_kb_write_ini(path);
    reload_player_display(m, p + 1);
    if (saved) s_kb_profile_saved_until = ImGui::GetTime() + 2.5;
  }
  if (m->capture_active && !m->capture_pad && !m->capture_assist)
    ImGui::TextColored(to_imvec4(th.warning), "Map %s to %s (Esc cancels, Backspace unbinds)%s",
                       m->capture_slot == 1 ? "an alternate key / mouse button" : "a key",
                       m->capture_button > 23 ? "?" : label_of(m, m->capture_button),
                       m->map_all_active ? " \u2014 Map All" : "");
  if (ImGui::GetTime() < s_kb_profile_saved_until) ImGui::TextColored(to_imvec4(th.accent), "Input Profile Saved!");
}

}  // namespace

namespace ctrlview {

void binds_table_draw(LauncherModel* m, const LauncherTheme& th) {
  // Zero-based from here on. The clamp keeps the player inside the per-player arrays that the
  // tables index.
  const int p = clampi(m->capture_player, 0, 7);
  imcompat::BeginChild("cfg_binds", ImVec2(ImGui::GetContentRegionAvail().x, 0),
                       imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  if (profile_is(m, "psx")) {
    // The gamepad table needs a device guid as well as the controller source. A player set to a
    // controller without a guid gets the keyboard table.
    const bool gamepad = m->settings.source[p] == 2 && m->settings.pad_guid[p][0];
    heading(th, gamepad ? "GAMEPAD BINDINGS - PLAYER %d" : "KEYBOARD BINDINGS - PLAYER %d", p + 1);
    if (gamepad)
      draw_psx_pad(m, th, p);
    else
      draw_psx_keys(m, th, p);
  } else {
    draw_generic(m, th, p);
  }
  // A binding the store could not write: the table shows what the file holds.
  if (!binds_save_error().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
    ImGui::TextWrapped("%s", binds_save_error().c_str());
    ImGui::PopStyleColor();
  }
  // Has to run whatever `BeginChild` returned, so nothing above may leave the function early.
  imcompat::EndChild();
}

void tables_reset_for_tests() {
  // The button's rectangle needs no reset, because it is read only when the frame number is valid.
  s_automap_player = s_automap_i = -1;
  s_cancel_frame = -1;
  s_profile_saved_until = s_kb_profile_saved_until = 0;
}

}  // namespace ctrlview

bool launcher_binds_automap_cancel_at(float x, float y) {
  // Only the button of the frame just drawn counts: a page left since then
  // draws no button.
  if (s_automap_i < 0 || s_cancel_frame < 0 || !ImGui::GetCurrentContext() ||
      s_cancel_frame != ImGui::GetFrameCount())
    return false;
  // The right and bottom edges are exclusive. The coordinates must be in ImGui's screen space,
  // like the recorded rectangle.
  if (x < s_cancel_min.x || x >= s_cancel_max.x || y < s_cancel_min.y || y >= s_cancel_max.y) return false;
  // True tells the caller that the click has been used. An armed capture is not touched here, so
  // ending it is up to the caller.
  s_automap_i = s_automap_player = -1;
  s_cancel_frame = -1;
  return true;
}

// Turns SDL's button names into PSX-style ones: "leftshoulder" becomes "l1" and "back" becomes
// "select". Other names pass unchanged, and a number out of range gives "button", so the result is
// never null.
const char* settings_pad_button_label(int button) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return "button";
  const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
  if (!name || !name[0]) return "button";
  if (std::strcmp(name, "back") == 0) return "select";
  if (std::strcmp(name, "leftstick") == 0) return "l3";
  if (std::strcmp(name, "rightstick") == 0) return "r3";
  if (std::strcmp(name, "leftshoulder") == 0) return "l1";
  if (std::strcmp(name, "rightshoulder") == 0) return "r1";
  return name;
}

// Codes fall into ranges: 1 to 99 is a button plus one, 100 to 999 an axis with a direction, and
// 1000 upwards a set of buttons as a bit mask. Zero and negative codes keep the "(unbound)" the
// text starts with.
void settings_pad_label(int code, char* out, size_t size) {
  char text[96] = "(unbound)";
  if (code >= 1 && code <= 99) {
    copy_str(text, sizeof text, settings_pad_button_label(code - 1));
  } else if (code >= 100 && code <= 999) {
    // Two codes per axis, even for minus and odd for plus. Example: 103 gives axis 1 and "lefty+",
    // 102 gives "lefty-". Axis numbers SDL does not know are shown as "axis" with the sign.
    const int axis = (code - 100) / 2;
    const char* name =
        axis < SDL_CONTROLLER_AXIS_MAX ? SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis)) : nullptr;
    if (!name || !name[0]) name = "axis";
    std::snprintf(text, sizeof text, "%s%c", name, code % 2 ? '+' : '-');
  } else if (code >= 1000) {
    // Example: 1003 leaves mask 3, so bits 0 and 1 give "a + b". Code 1000 leaves an empty mask,
    // which ends as "(unbound)".
    const uint32_t mask = uint32_t(code - 1000);
    text[0] = 0;
    for (int i = 0; i < 32; ++i)
      if (mask & (1u << i)) lm_appendf(text, sizeof text, "%s%s", text[0] ? " + " : "", settings_pad_button_label(i));
    if (!text[0]) copy_str(text, sizeof text, "(unbound)");
  }
  if (out && size) copy_str(out, size, text);
}
