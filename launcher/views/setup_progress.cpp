// "Setup progress" (shown instead of the set-up window while a preparation
// job runs) and "Switch BIOS?" (a retail BIOS chosen outside the set-up
// window that the build does not contain yet).
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"

namespace {

// The title doubles as the popup id, so IsPopupOpen, OpenPopup and BeginPopupModal must all get
// this same string or the window never shows.
constexpr const char* kProgressTitle = "Setup progress";
constexpr const char* kConfirmTitle = "Switch BIOS?";
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Null and empty text both give the fallback, so the result can go straight to "%s" as long as the
// fallback itself is not null.
const char* or_text(const char* text, const char* fallback) { return text && text[0] ? text : fallback; }

// The wrapped text fits two lines of the current font (plus one pixel).
bool fits_two_lines(const char* text, float width) {
  // The measured height is the number of wrapped lines times the font size. With a 16 px font the
  // limit is 33: two lines (32) pass and three (48) do not.
  return ImGui::CalcTextSize(text, nullptr, false, width).y <= 2 * ImGui::GetFontSize() + 1;
}

// Refers to the item drawn last, so call it right after the button. Without the AllowWhenDisabled
// flag ImGui reports a greyed-out item as not hovered.
void disabled_tooltip(const char* text) {
  if (text && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

}  // namespace

bool setup_message_is_warning(const char* message) {
  if (!message || !message[0]) return false;
  // The match is case-sensitive, and "WARNING" counts only at the very start, while the other two
  // phrases count anywhere in the text.
  return std::strncmp(message, "WARNING", 7) == 0 || std::strstr(message, "Do not close") ||
         std::strstr(message, "DO NOT");
}

void setup_fit_message(const char* message, float width, char* out, size_t out_size) {
  if (!out || out_size == 0) return;
  // The local copy turns null into empty text, which fits and is written out as "", and limits the
  // work to 259 bytes.
  char text[260];
  std::snprintf(text, sizeof text, "%s", message ? message : "");
  if (fits_two_lines(text, width)) {
    std::snprintf(out, out_size, "%s", text);
    return;
  }
  // Prefix lengths that end before a character start (never inside a
  // multi-byte character), searched for the longest that fits with "…".
  std::vector<int> cuts;
  const int len = int(std::strlen(text));
  // Bytes of the form 10xxxxxx continue a character, so no cut is placed before them. For "a…b"
  // (61 E2 80 A6 62) the cuts are 0, 1, 4 and 5; the end of the text is one of them, so the list
  // is never empty.
  for (int i = 0; i <= len; ++i)
    if (i == len || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  // Binary search over the cuts, relying on a longer prefix never taking fewer lines. If no
  // candidate fits, best stays 0 and the output is the first cut plus "…".
  int lo = 0, hi = int(cuts.size()) - 1, best = 0;
  char candidate[260];
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    std::snprintf(candidate, sizeof candidate, "%.*s%s", cuts[mid], text, kEllipsis);
    // With five cuts of which indexes 0 to 2 fit: mid 2 fits, so lo becomes 3; mid 3 fails, so hi
    // becomes 2 and the loop ends with best at 2.
    if (fits_two_lines(candidate, width)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  std::snprintf(out, out_size, "%.*s%s", cuts[best], text, kEllipsis);
}

void draw_setup_progress_modal(LauncherModel* m, const LauncherTheme& th) {
  // 1. Opened every frame the job runs, centred, 480 wide.
  if (!ImGui::IsPopupOpen(kProgressTitle)) ImGui::OpenPopup(kProgressTitle);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // ImGuiCond_Always recomputes the position each frame, so the window stays centred when the main
  // window is resized. The 0.5 pivot puts its middle, not its corner, on that point.
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(480, 0), ImGuiCond_Always);
  if (!ImGui::BeginPopupModal(kProgressTitle, nullptr,
                              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                  ImGuiWindowFlags_AlwaysAutoResize))
    return;
  ImGui::PushTextWrapPos(0.0f);
  // 2-3. Title and the please-wait line.
  ImGui::TextColored(to_imvec4(th.highlight), "%s", or_text(m->job_title, or_text(m->disc_prepare_button, "Setup")));
  ImGui::TextColored(to_imvec4(th.text_muted), "Please wait \xE2\x80\x94 %s is working. Do not close this window.",
                     or_text(m->title, "this game"));
  ImGui::Dummy(ImVec2(0, 14));
  // 4-6. The message, fitted to two lines; its area is always two lines high.
  const char* message = or_text(m->job_message, "Working\xE2\x80\xA6");
  char fitted[260];
  setup_fit_message(message, ImGui::GetContentRegionAvail().x, fitted, sizeof fitted);
  // The cursor moves by the text height plus one item spacing, so the spacing is taken off again.
  // One 16 px line gives used = 16, and the Dummy below fills the other 16.
  const float top = ImGui::GetCursorPosY();
  // The colour is decided on the full message, not the fitted one, because shortening may have cut
  // off the phrase that makes it a warning.
  ImGui::TextColored(to_imvec4(setup_message_is_warning(m->job_message) ? th.warning : th.highlight), "%s", fitted);
  const float used = ImGui::GetCursorPosY() - top - ImGui::GetStyle().ItemSpacing.y;
  if (used < 2 * ImGui::GetFontSize()) ImGui::Dummy(ImVec2(0, 2 * ImGui::GetFontSize() - used));
  // 7. The bar: the reported fraction, else the sweep.
  ImGui::Dummy(ImVec2(0, 8));
  // A negative job_progress means no fraction was reported; 0 is a real fraction and shows an
  // empty bar. The empty overlay string suppresses ImGui's own percentage text.
  ImGui::ProgressBar(m->job_progress >= 0.0f ? m->job_progress : m->job_pulse, ImVec2(-1, 14), "");
  // 8. A failure or note.
  if (m->status_text[0]) {
    ImGui::Dummy(ImVec2(0, 8));
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->status_text);
  }
  ImGui::PopTextWrapPos();
  ImGui::EndPopup();
}

bool draw_bios_question(const LauncherModel* m, const LauncherTheme& th, float wrap, const char* generate_text,
                        const char* selected_label, const char* selected_path) {
  // This one flag selects the explanation, the button label and the enabling rule together, so the
  // three cannot disagree.
  const bool prepare = m->setup_present && m->bios_prepare;
  // ImGui takes the wrap position as a window x coordinate, so the cursor's x is added to turn a
  // width into a position.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(prepare ? or_text(m->bios_prepare_help,
                                           "This BIOS is not part of the build yet. Preparing it compiles a backend "
                                           "from your own image on this machine, once; no disc or rebuild is "
                                           "needed. Or switch back to OpenBIOS to play now.")
                                 : generate_text);
  ImGui::Dummy(ImVec2(0, 8));
  if (selected_path && selected_path[0]) {
    ImGui::TextColored(to_imvec4(th.text_muted), "%s:", selected_label);
    ImGui::TextUnformatted(selected_path);
  } else {
    ImGui::TextColored(to_imvec4(th.text_muted), "%s: OpenBIOS", selected_label);
  }
  if (m->bios_status_text[0]) {
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->bios_status_text);
  }
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 12));
  const bool hooks = m->disc_prepare_progress || m->disc_prepare;
  // Preparing needs no disc. Generating needs a selected disc with a path and at least one of the
  // two prepare hooks.
  const bool enabled = prepare || (m->rom_selected && m->rom_path[0] && hooks);
  ImGui::BeginDisabled(!enabled);
  const bool pressed = text_button(prepare ? or_text(m->bios_prepare_button, "Prepare BIOS")
                                           : "Generate & rebuild\xE2\x80\xA6",
                                   ImVec2(200, 32));
  ImGui::EndDisabled();
  if (!enabled)
    disabled_tooltip(!hooks ? "Generate is unavailable (project/SDK not found).\nLaunch from Cabinet Launcher, or "
                              "run the game from its source tree (src/current)."
                     : !m->rom_selected ? "Select a disc image first"
                                        : "Generate is unavailable.");
  return pressed && enabled;
}

// Accepting moves the proposed BIOS into the settings and starts the job; the other two buttons
// drop the proposal. Each path clears bios_confirm_open, which is what closes the popup at the
// end.
void draw_bios_confirm_modal(LauncherModel* m, const LauncherTheme& th) {
  // 1. Opened while the request stands, centred when it first shows.
  if (m->bios_confirm_open && !ImGui::IsPopupOpen(kConfirmTitle)) {
    ImGui::OpenPopup(kConfirmTitle);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  }
  if (!ImGui::BeginPopupModal(kConfirmTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  // 2-4. What switching means here, the proposed BIOS, the first button.
  const bool first = draw_bios_question(
      m, th, 420,
      "This retail BIOS is not compiled into the current build yet. Generate & rebuild will emit its BIOS C and "
      "rebuild the game binary with your current disc and toolchain. OpenBIOS switches never need this \xE2\x80\x94 "
      "use Use OpenBIOS instead.",
      "Selected", m->proposed_bios_path);
  // A press is ignored while a job runs, so this window cannot start a second one.
  if (first && !m->job_running) {
    m->bios_confirm_open = 0;
    // The old path must be saved before the next line overwrites it; swapped, the previous path
    // would equal the new one.
    copy_str(m->previous_bios_path, sizeof m->previous_bios_path, m->settings.bios_path);
    copy_str(m->settings.bios_path, sizeof m->settings.bios_path, m->proposed_bios_path);
    m->bios_switch_pending = 1;
    launcher_model_refresh_bios_status(m);
    lm_bios_kick_generate(m);
  }
  // 5-6. Back to OpenBIOS, or leave the BIOS as it was.
  ImGui::SameLine();
  const bool open_bios = text_button("Use OpenBIOS", ImVec2(130, 32));
  ImGui::SameLine();
  const bool cancel = text_button("Cancel", ImVec2(100, 32));
  if (open_bios || cancel) {
    m->bios_confirm_open = 0;
    m->proposed_bios_path[0] = 0;
    // Set when the question was reached from the set-up window. It is used up here, so the set-up
    // reopens once.
    if (m->return_to_setup) {
      m->return_to_setup = 0;
      m->setup_wizard_open = 1;
    }
    launcher_model_refresh_bios_status(m);
    // An empty path is how OpenBIOS is requested.
    if (open_bios) launcher_model_request_bios_path(m, "");
  }
  // 7.
  if (!m->bios_confirm_open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
