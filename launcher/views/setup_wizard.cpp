// The "First-run setup" window of disc- and BIOS-based consoles: step 0 checks
// and installs the portable build toolchain, step 1 takes the BIOS and the
// content (and, where the build generates code from the disc, runs that
// generation). The window cannot be dismissed: it closes when the set-up
// finishes, or while a job runs, when "Setup progress" takes its place.
#include <imgui.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "launcher/shell/content_select.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/file_browser.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"

// Web pages the set-up links to: build settings, empty unless configured (an
// empty one draws its label as plain text).
#ifndef QD2_DUMP_TOOL_URL
#define QD2_DUMP_TOOL_URL ""
#endif
#ifndef QD2_TOOLCHAIN_REPO_URL
#define QD2_TOOLCHAIN_REPO_URL ""
#endif
#ifndef QD2_TOOLCHAIN_RELEASES_URL
#define QD2_TOOLCHAIN_RELEASES_URL ""
#endif

namespace {

constexpr const char* kWizardTitle = "First-run setup";

const char* or_text(const char* text, const char* fallback) { return text && text[0] ? text : fallback; }

// Tries the needle at each start position of the text. An empty text never matches, and neither
// argument may be null, so callers check the label first.
bool contains_nocase(const char* hay, const char* needle) {
  const size_t n = std::strlen(needle);
  for (const char* h = hay; *h; ++h) {
    // Setting bit 0x20 folds ASCII letters to lower case: 'P' (0x50) and 'p' (0x70) both become
    // 0x70. The h[k] test stops the comparison at the end of the text, so nothing past the
    // terminator is read.
    size_t k = 0;
    while (k < n && h[k] && (h[k] | 0x20) == (needle[k] | 0x20)) ++k;
    if (k == n) return true;
  }
  return false;
}

void heading(const LauncherTheme& th, const char* text) { ImGui::TextColored(to_imvec4(th.highlight), "%s", text); }
void muted(const LauncherTheme& th, const char* text) { ImGui::TextColored(to_imvec4(th.text_muted), "%s", text); }
// ImGui adds its item spacing to this height, so the visible gap is larger than h.
void spacer(float h) { ImGui::Dummy(ImVec2(0, h)); }

// Ends with SameLine, so the caller must draw the row's next item right away. The frame-padding
// alignment puts the text level with the buttons further along the row.
void chip(bool ok, const LauncherTheme& th) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(ok ? th.success : th.warning), "%s", ok ? "OK" : "Needed");
  ImGui::SameLine();
}

// A path elided from the left to `width`, in `text` when set, else muted.
void path_text(const char* path, const char* empty, float width, const LauncherTheme& th) {
  char shown[512];
  elide_left(path && path[0] ? path : empty, width, shown, sizeof shown);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(path && path[0] ? th.text : th.text_muted), "%s", shown);
}

void hover_text(const char* text, bool disabled) {
  // Tests the item drawn last, so call it directly after the button it explains. Pass disabled as
  // true for a greyed-out button, otherwise ImGui does not report the hover and the reason never
  // appears. Null text shows nothing.
  if (text && ImGui::IsItemHovered(disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0)) ImGui::SetTooltip("%s", text);
}

// A button that is drawn disabled unless `enabled`; true when pressed.
bool button_if(bool enabled, const char* label, ImVec2 size) {
  // BeginDisabled and EndDisabled must pair up, or the items that follow would be greyed out too.
  ImGui::BeginDisabled(!enabled);
  const bool pressed = text_button(label, size);
  ImGui::EndDisabled();
  return pressed && enabled;
}

// A button with the set-up's wider frame padding.
bool padded_button(const char* label, ImVec2 size) {
  // The padding is popped straight after the button, so the rest of the row keeps the normal
  // style.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 6));
  const bool pressed = text_button(label, size);
  ImGui::PopStyleVar();
  return pressed;
}

// A link to a configured web page; without an address, plain text.
void web_link(const char* label, const char* url) {
  if (!url || !url[0]) {
    ImGui::TextUnformatted(label);
    return;
  }
  imcompat::TextLinkOpenURL(label, url);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", url);
}

// Both lines can show at once: job_message in the success colour, status_text in the warning
// colour. The closing gap is drawn even when both are empty, which keeps the buttons below apart
// from the content.
void messages(const LauncherModel* m, const LauncherTheme& th) {
  if (m->job_message[0]) {
    spacer(8);
    ImGui::TextColored(to_imvec4(th.success), "%s", m->job_message);
  }
  if (m->status_text[0]) {
    spacer(6);
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->status_text);
  }
  spacer(14);
}

// ---- Step 0: build tools ----

bool toolchain_update_mode(const LauncherModel* m) {
  // Needs an installed toolchain. If an update is available but nothing is installed, the step
  // shows its plain install texts, although toolchain_next still counts the update as pending.
  return m->toolchain_installed && m->toolchain_update_available && !m->toolchain_update_skipped;
}

// Starts no job: it only marks the toolchain as installed and moves to step 1, which the set-up
// window draws on the next frame. An old error is cleared so it does not follow the user there.
void use_existing_toolchain(LauncherModel* m) {
  m->toolchain_installed = 1;
  m->setup_wizard_step = 1;
  m->status_text[0] = 0;
  copy_str(m->job_message, sizeof m->job_message, "Using existing portable toolchain.");
}

// "Next" / "Update": true when a job now runs (the window gives way to the
// progress window).
bool toolchain_next(LauncherModel* m) {
  // 1.
  if (m->job_running) return true;
  // 2-4.
  const bool pending = m->toolchain_update_available && !m->toolchain_update_skipped;
  // The job receives 2 for a pending update and 1 for a plain download; an install from a zip
  // replaces either with 0 further down.
  int32_t mode = pending ? 2 : 1;
  // Installed and nothing pending: the step is complete without a job, even when no install hook
  // exists, because that check comes later.
  if (!pending && m->toolchain_installed) {
    use_existing_toolchain(m);
    return false;
  }
  // The hook can report a usable toolchain that the installed flag does not know about yet. It is
  // adopted as it is unless an update is pending, in which case the install job still runs.
  if (!m->toolchain_installed && m->toolchain_ready && m->toolchain_ready()) {
    if (!pending) {
      use_existing_toolchain(m);
      return false;
    }
    mode = 2;
  }
  // 5-6.
  if (!m->toolchain_ensure) {
    copy_str(m->status_text, sizeof m->status_text, "Toolchain install is not available in this build.");
    return false;
  }
  const bool download = m->toolchain_auto_download != 0;
  // An offline install has no other source than the zip, so without a path the step stays open and
  // says what is missing.
  if (!download && !m->toolchain_zip_path[0]) {
    copy_str(m->status_text, sizeof m->status_text,
             "Select a cmake-clang-v1 toolchain zip, or enable automatic download.");
    return false;
  }
  // 7. The kind-2 job.
  const char* message = download ? (pending ? "Downloading toolchain update\xE2\x80\xA6"
                                            : "Downloading portable cmake/clang\xE2\x80\xA6")
                                 : "Installing toolchain from zip\xE2\x80\xA6";
  // The mode and the zip path are filled in between lm_prep_begin and prep_spawn_thread, so they
  // are in place before the thread starts.
  lm_prep_begin(m, kPrepToolchain, "", pending ? "Updating build tools\xE2\x80\xA6" : "Installing build tools\xE2\x80\xA6",
                message, false);
  if (download) {
    g_prep_job.toolchain_mode = mode;
  } else {
    copy_str(g_prep_job.zip_path, sizeof g_prep_job.zip_path, m->toolchain_zip_path);
    g_prep_job.toolchain_mode = 0;
  }
  // On a failed start the "Downloading" or "Installing" message is removed, since no such work is
  // running, and false keeps the build-tools step on screen.
  if (!prep_spawn_thread(m)) {
    m->job_message[0] = 0;
    return false;
  }
  return true;
}

// True when the step handed the window over to a job.
bool draw_build_tools_step(LauncherModel* m, const LauncherTheme& th) {
  // Decides the heading, the texts, the button labels and whether "Skip for now" exists. Read once
  // per frame, so all of them match even if a button changes the model meanwhile.
  const bool update = toolchain_update_mode(m);
  const char* title = or_text(m->title, "this game");
  // 1.
  heading(th, update ? "Toolchain update" : "Build tools");
  char text[512];
  // Both format strings take exactly one "%s", the title; a reworded text must keep it that way.
  std::snprintf(text, sizeof text,
                update ? "%s found a newer portable cmake/clang pack. Update now (recommended), keep your current "
                         "install for this session, or install from an offline zip."
                       : "%s builds game sources on your machine. Install the portable cmake/clang pack "
                         "(cmake-clang-v1), or provide a matching zip for offline setup.",
                title);
  muted(th, text);
  // 2.
  spacer(12);
  ImGui::TextUnformatted("1. Portable toolchain");
  muted(th,
        "Automatic download pulls the latest cmake-clang-v1 release and caches it for reuse across titles (no "
        "per-game version pin). Uncheck to browse a local zip instead (for offline machines, grab a release asset "
        "from the repo below).");
  // 3.
  if (update || m->toolchain_installed_version[0] || m->toolchain_latest_version[0]) {
    spacer(4);
    char versions[160];
    // An unknown version shows as a dash. The line is drawn as soon as either version is known, so
    // one side may be a dash while the other has a value.
    std::snprintf(versions, sizeof versions, "Installed: %s   Latest: %s",
                  or_text(m->toolchain_installed_version, "\xE2\x80\x94"),
                  or_text(m->toolchain_latest_version, "\xE2\x80\x94"));
    ImGui::TextColored(to_imvec4(update ? th.warning : th.success), "%s", versions);
  }
  // 4.
  ImGui::Spacing();
  muted(th, "Source / manual download:");
  ImGui::SameLine();
  web_link("Brightloom/kilnset-toolchains", QD2_TOOLCHAIN_REPO_URL);
  // 5.
  spacer(6);
  // ImGui's checkbox edits a bool while the model keeps an integer, so the value is copied in and
  // written back only on a click.
  bool download = m->toolchain_auto_download != 0;
  if (ImGui::Checkbox(update ? "Download toolchain update##tc" : "Download latest portable toolchain##tc", &download)) {
    m->toolchain_auto_download = download ? 1 : 0;
    // Switching the download on makes an earlier request to select a zip pointless, so that
    // message is cleared.
    if (download) m->status_text[0] = 0;
  }
  // 6. The offline zip.
  if (!m->toolchain_auto_download) {
    spacer(8);
    ImGui::TextUnformatted("Toolchain zip");
    muted(th, "Select a cmake-clang-v1-*.zip from Brightloom/kilnset-toolchains releases.");
    web_link("Open kilnset-toolchains releases", QD2_TOOLCHAIN_RELEASES_URL);
    ImGui::Spacing();
    // "OK" here means only that a path has been stored; this step does not open the zip.
    chip(m->toolchain_zip_path[0] != 0, th);
    path_text(m->toolchain_zip_path, "(none selected)", 320, th);
    ImGui::SameLine();
    if (padded_button("Browse zip\xE2\x80\xA6##tc", ImVec2(128, 32))) {
      PickRequest r;
      r.mode = 0;
      r.title = "Select cmake-clang-v1 toolchain zip";
      r.filters = {"*.zip"};
      r.filter_label = "Toolchain zip archives";
      r.start_path = m->toolchain_zip_path;
      r.embedded = true;
      // Runs when the picker answers, after this function may have returned, so it holds the
      // model's pointer and the model must outlive the request. A null path leaves the earlier
      // choice in place.
      r.done = [m](const char* path) {
        if (!path) return;
        copy_str(m->toolchain_zip_path, sizeof m->toolchain_zip_path, path);
        m->status_text[0] = 0;
      };
      ui_pick(m, std::move(r));
    }
  }
  // 7.
  messages(m, th);
  // 8. Next / Update.
  const bool enabled = !m->job_running && ((m->toolchain_installed && !(m->toolchain_update_available &&
                                                                         !m->toolchain_update_skipped)) ||
                                           m->toolchain_auto_download || m->toolchain_zip_path[0]);
  // Enabled when the installed toolchain has no pending update, or when there is a source to
  // install from: the download or a zip. With an update pending, the download off and no zip, it
  // is disabled and "Skip for now" is the way on.
  const bool next = button_if(enabled, update ? "Update##tc_next" : "Next##tc_next", ImVec2(140, 34));
  if (!enabled) hover_text("Enable automatic download or select a toolchain zip", true);
  if (next && toolchain_next(m)) return true;
  // 9. Keep the current install for this session.
  if (update) {
    ImGui::SameLine();
    if (text_button("Skip for now##tc_skip", ImVec2(140, 34)) && m->toolchain_update_available &&
        (m->toolchain_installed || (m->toolchain_ready && m->toolchain_ready()))) {
      // The skip is only a flag in the model; "Back" on the next step clears it, so the update is
      // offered again there.
      m->toolchain_update_skipped = 1;
      m->setup_wizard_step = 1;
      m->status_text[0] = 0;
      copy_str(m->job_message, sizeof m->job_message, "Keeping current toolchain \xE2\x80\x94 continue with BIOS and disc.");
    }
    hover_text("Keep the installed toolchain for this session.", false);
  }
  // 10.
  ImGui::SameLine();
  // Only records the wish to quit. The step still returns false, so the window is finished
  // normally this frame.
  if (text_button("Quit", ImVec2(100, 34))) m->action = int32_t(LauncherAction::quit);
  return false;
}

// ---- Step 1: BIOS and content ----

struct WizardFlags {
  // These values are worked out once per frame in draw_content_step and then shared by the
  // sections, so they all see the same state.
  SetupPlatform platform;
  bool disc_prepare;  // D
  bool bios_build;    // NB
  // The build has disc preparation hooks and the window did not come up after a job: the user only
  // has to confirm the picks, and the generate section stays hidden.
  bool confirm;
  // Puts the BIOS build button where the finish button would be.
  bool generate;
  // title and media point at the model's text or at a fallback literal and are never null, so they
  // can go to "%s" directly.
  const char* title;
  const char* media;
};

bool content_needed(const LauncherModel* m) {
  const bool disc = m->profile && m->profile->disc_platform == 1;
  // A size text of "--" counts as no usable content even when a path is selected. For profiles
  // with disc_platform 1, verdicts 0 and 3 also keep the content marked as needed. Without a
  // profile the verdict is not looked at.
  return !m->rom_selected || std::strcmp(m->rom_size_text, "--") == 0 ||
         (disc && (m->disc_verdict == 0 || m->disc_verdict == 3));
}

// The cases run from most to least specific: a BIOS that needs a build wins over confirming
// earlier picks, which wins over the first set-up. Swapping them would hide the build notice on
// builds that have disc hooks.
void draw_intro(const LauncherModel* m, const LauncherTheme& th, const WizardFlags& f) {
  const SetupPlatform p = f.platform;
  char head[160], text[640];
  if (f.bios_build && m->bios_prepare) {
    copy_str(head, sizeof head, or_text(m->bios_prepare_title, "Prepare this BIOS"));
    copy_str(text, sizeof text,
             or_text(m->bios_prepare_help,
                     "This BIOS is not part of the build yet. Preparing it compiles a backend from your own image on "
                     "this machine, once; no disc or rebuild is needed. Or switch back to OpenBIOS to play now."));
  } else if (f.bios_build) {
    copy_str(head, sizeof head, "Rebuild required for this BIOS");
    std::snprintf(text, sizeof text,
                  "%s was built against a different BIOS. Keep your selection below and choose Generate & rebuild to "
                  "compile this one in (you need a disc image for that), or switch back to OpenBIOS to play now.",
                  f.title);
  } else if (f.confirm) {
    // With the media noun "ROM" the heading reads "Confirm BIOS and ROM", or "Confirm ROM" on a
    // console that needs no BIOS.
    if (m->bios_needed)
      std::snprintf(head, sizeof head, "Confirm BIOS and %s", f.media);
    else
      std::snprintf(head, sizeof head, "Confirm %s", f.media);
    if (p == SetupPlatform::psx && m->bios_needed)
      std::snprintf(text, sizeof text,
                    "This build is already generated. Select a PlayStation BIOS (or keep OpenBIOS) and a Redump-style "
                    ".cue with sibling .bin tracks so %s can launch. Your previous disc/BIOS picks were cleared from "
                    "settings.",
                    f.title);
    else if (m->bios_needed)
      std::snprintf(text, sizeof text,
                    "This build is already ready. Confirm a BIOS image and a playable %s below \xE2\x80\x94 previous "
                    "picks were cleared from settings.",
                    f.media);
    else
      std::snprintf(text, sizeof text,
                    "This build is already ready. Confirm a playable %s below \xE2\x80\x94 the previous pick was "
                    "cleared from settings.",
                    f.media);
  } else {
    copy_str(head, sizeof head, "Setup required");
    // The PlayStation and Game Boy Advance texts apply only when a BIOS is needed; otherwise those
    // consoles fall through to the last, BIOS-free text. The Super Nintendo text is used whatever
    // bios_needed says.
    if (p == SetupPlatform::psx && m->bios_needed)
      std::snprintf(text, sizeof text, "%s needs a %s to launch. You must legally own the dumps.", f.title, f.media);
    else if (p == SetupPlatform::gba && m->bios_needed)
      std::snprintf(text, sizeof text,
                    "%s needs a Game Boy Advance BIOS dump and a playable %s before you can launch. Pick both below "
                    "(you must legally own these dumps).",
                    f.title, f.media);
    else if (p == SetupPlatform::snes)
      std::snprintf(text, sizeof text,
                    "%s needs a playable Super Nintendo %s before you can launch. Pick your file below (you must "
                    "legally own this dump).",
                    f.title, f.media);
    else if (m->bios_needed)
      std::snprintf(text, sizeof text,
                    "%s needs a BIOS image and a playable %s before you can launch. Pick both below (you must legally "
                    "own these dumps).",
                    f.title, f.media);
    else
      std::snprintf(text, sizeof text,
                    "%s needs a playable %s before you can launch. Pick your file below (you must legally own this "
                    "dump).",
                    f.title, f.media);
  }
  heading(th, head);
  muted(th, text);
}

void draw_bios_section(LauncherModel* m, const LauncherTheme& th, SetupPlatform p) {
  const char* section = p == SetupPlatform::gba ? "1. GBA BIOS (required)"
                        : p == SetupPlatform::psx ? "1. PlayStation BIOS (optional)"
                                                  : "1. BIOS";
  const char* help =
      p == SetupPlatform::gba
          ? "Select your own gba_bios.bin dump (16 KB, SHA-1 300c20df\xE2\x80\xA6), dumped from a Game Boy Advance. "
            "Setup packages do not ship a redistributable GBA BIOS."
      : p == SetupPlatform::psx
          ? "Optional \xE2\x80\x94 OpenBIOS is used unless you browse for a retail dump (exactly 512 KB)."
          : "Browse for a BIOS image required by this console.";
  const char* picker = p == SetupPlatform::gba   ? "Select GBA BIOS (gba_bios.bin)"
                       : p == SetupPlatform::psx ? "Select PlayStation BIOS (SCPH1001.BIN)"
                                                 : "Select BIOS file";
  ImGui::TextUnformatted(section);
  muted(th, help);
  chip(m->bios_ok != 0, th);
  // On PlayStation an empty path is a valid choice and shows as "OpenBIOS"; elsewhere it means
  // that nothing has been picked.
  path_text(m->settings.bios_path, p == SetupPlatform::psx ? "OpenBIOS" : "(none selected)", 300, th);
  ImGui::SameLine();
  if (padded_button("Browse BIOS##setup", ImVec2(120, 32))) request_bios_picker(m, picker, true);
  if (p == SetupPlatform::psx) {
    ImGui::SameLine();
    // Read before the button is drawn, so the tooltip describes the state the button was drawn in
    // even if the press changes the path.
    const bool set = m->settings.bios_path[0] != 0;
    if (button_if(set, "Use OpenBIOS##setup", ImVec2(128, 32))) launcher_model_request_bios_path(m, "");
    hover_text(set ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected.", !set);
  }
  // The check's text turns to the warning colour both for a real warning and for a BIOS that still
  // has to be built in; otherwise it is a muted note.
  if (m->bios_status_text[0])
    ImGui::TextColored(to_imvec4(m->bios_warning || m->bios_needs_build ? th.warning : th.text_muted), "%s",
                       m->bios_status_text);
  spacer(12);
}

// Printed above the single-image picker. With two or more discs, kPsxDiscHelp goes to the disc
// locator instead, so a change in the facts belongs in both texts.
constexpr const char* kPsxDumpNote =
    "NOTE: games built this way need a .cue + .bin dump of the disc, a .chd compressed dump, or an official "
    "re-release image (.car). The number of tracks the project requires matters: multitrack discs are usually "
    "Redump-formatted dumps. You can make your own dump with redumper. A single-track .bin or .iso cannot be "
    "converted to multitrack.";
constexpr const char* kPsxDiscHelp =
    "Games built this way need a .cue + .bin dump of each disc, a .chd compressed dump, or an official re-release "
    "image (.car).\n\nThe number of tracks the project requires matters: multitrack discs are usually "
    "Redump-formatted dumps; you can make your own with redumper. A single-track .bin or .iso cannot be converted "
    "to multitrack.\n\nAlways point Generate at the .cue when one exists.";

// `number` continues the numbering of the sections: 2 below the BIOS section, 1 when there is
// none.
void draw_content_section(LauncherModel* m, const LauncherTheme& th, const WizardFlags& f, int number) {
  const SetupPlatform p = f.platform;
  char text[160];
  // With two or more discs the locator draws its own rows and this function returns, so the chip,
  // the verdict block and the track-image warning below serve single-image games only.
  if (m->disc_count >= 2) {
    std::snprintf(text, sizeof text, "%d. Disc images (%d)", number, m->disc_count);
    ImGui::TextUnformatted(text);
    // The count must equal the size of kDiscPatterns, which is declared with six entries.
    draw_setup_disc_frame(m, th, kDiscPatterns, 6, kDiscFilterLabel, kPsxDiscHelp);
    return;
  }
  std::snprintf(text, sizeof text, "%d. %s image", number, f.media);
  ImGui::TextUnformatted(text);
  if (p == SetupPlatform::psx) {
    muted(th, kPsxDumpNote);
    web_link("Open redumper", QD2_DUMP_TOOL_URL);
  } else {
    muted(th, p == SetupPlatform::gba    ? "Select your verified Game Boy Advance ROM (.gba)."
              : p == SetupPlatform::snes ? "Select your Super Nintendo ROM (.sfc / .smc)."
                                         : "Select your game ROM file.");
  }
  chip(!content_needed(m), th);
  path_text(m->rom_path, "(none selected)", 360, th);
  ImGui::SameLine();
  char label[96], title[96];
  std::snprintf(label, sizeof label, "Browse %s##setup", f.media);
  if (p == SetupPlatform::psx)
    std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", f.media);
  else
    std::snprintf(title, sizeof title, "Select %s", f.media);
  if (padded_button(label, ImVec2(128, 32))) {
    // The model's own patterns win over the profile's. Each pair is used only with a non-null list
    // and a positive count; failing both, the picker gets null and 0 together.
    const SystemProfile* prof = m->profile;
    if (m->content_patterns && m->content_pattern_count > 0)
      request_rom_picker(m, title, m->content_patterns, m->content_pattern_count, m->content_filter_label, true);
    else if (prof && prof->file_patterns && prof->file_pattern_count > 0)
      request_rom_picker(m, title, prof->file_patterns, prof->file_pattern_count, prof->file_filter_label, true);
    else
      request_rom_picker(m, title, nullptr, 0, nullptr, true);
  }
  if (m->profile && m->profile->disc_platform == 1) draw_verdict_block(m, th, ImGui::GetContentRegionAvail().x);
  if (p == SetupPlatform::psx && m->rom_selected && m->rom_path[0]) {
    // Only the part after the last dot counts, compared without regard to case: "Track 01.BIN"
    // brings up the warning, "game.cue" does not. The warning is advice and does not block the
    // pick.
    const char* dot = std::strrchr(m->rom_path, '.');
    if (dot && (strcasecmp(dot, ".bin") == 0 || strcasecmp(dot, ".img") == 0)) {
      char warn[256];
      std::snprintf(warn, sizeof warn,
                    "You picked a track image (%s). Prefer the matching .cue in the same folder so multitrack discs "
                    "are handled correctly.",
                    dot);
      ImGui::TextColored(to_imvec4(th.warning), "%s", warn);
    }
  }
}

// True when a job now runs (the window gives way to the progress window).
bool draw_generate_section(LauncherModel* m, const LauncherTheme& th, const WizardFlags& f) {
  const bool psx = f.platform == SetupPlatform::psx;
  // The BIOS and content sections take 1 and 2, so this one is 3; without a BIOS section it is 2.
  const int number = m->bios_needed ? 3 : 2;
  spacer(12);
  char title[160];
  if (m->disc_prepare_step_title && m->disc_prepare_step_title[0])
    std::snprintf(title, sizeof title, "%d. %s", number, m->disc_prepare_step_title);
  else
    std::snprintf(title, sizeof title, psx ? "%d. Generate from disc" : "%d. Convert raw dump (optional)", number);
  ImGui::TextUnformatted(title);
  muted(th, or_text(m->disc_prepare_help,
                    psx ? "Uses the selected disc image (.cue + track .bin files, or a single-file .bin/.car) with "
                          "the local SDK, then verifies digests against the game identity. Always point Generate at "
                          "the .cue when one exists."
                        : "If your disc image is a raw dump that this game cannot boot directly, convert it here. "
                          "Output is written next to the game."));
  // A label set in the configuration wins. Next comes the rebuild label, but only if a rebuild
  // hook exists and is set to follow the disc job; the platform's default is last.
  const char* label = m->disc_prepare_button && m->disc_prepare_button[0] ? m->disc_prepare_button
                      : m->auto_build_after_disc && m->rebuild             ? "Generate & rebuild\xE2\x80\xA6"
                      : psx                                                ? "Prepare disc\xE2\x80\xA6"
                                                                           : "Convert raw dump\xE2\x80\xA6";
  // Two ways to get the input: either the image already chosen in the content section is used, or
  // the button opens a picker of its own.
  if (m->disc_prepare_uses_selection) {
    // Needs a selected path whose size could be shown. The disc verdict is not consulted here,
    // unlike in content_needed.
    const bool enabled = m->rom_selected && m->rom_path[0] && std::strcmp(m->rom_size_text, "--") != 0;
    if (button_if(enabled, label, ImVec2(240, 32))) {
      // The path is passed from a local copy, so the argument does not point into the model that
      // the call works on.
      char content[sizeof m->rom_path];
      copy_str(content, sizeof content, m->rom_path);
      launcher_model_start_prepare_disc(m, content);
    }
    if (!enabled) {
      char why[128];
      std::snprintf(why, sizeof why, "Select a verified %s first", f.media);
      hover_text(why, true);
    }
  } else if (text_button(label, ImVec2(240, 32))) {
    PickRequest r;
    r.mode = 0;
    r.title = psx ? "Select disc (.cue/.bin/.car)" : "Select raw disc dump to convert";
    if (psx)
      r.filters = {"*.cue", "*.bin", "*.car"};
    else
      r.filters = {"*.cue", "*.iso", "*.bin", "*.img", "*.car", "*.chd", "*.*"};
    r.filter_label = psx ? "PlayStation disc (.cue/.bin/.car)" : "Disc dump";
    r.embedded = true;
    // The answer can arrive many frames later, so the running job and the hooks are checked again
    // before a start. A cancelled pick (null or empty path) does nothing.
    r.done = [m](const char* path) {
      if (path && path[0] && !m->job_running && (m->disc_prepare || m->disc_prepare_progress))
        launcher_model_start_prepare_disc(m, path);
    };
    ui_pick(m, std::move(r));
  }
  // Reads the model rather than the button: if the start failed, no job is running and the set-up
  // window stays.
  return m->job_running != 0;
}

// Why the finish button is disabled, or null.
const char* finish_blocked_text(const LauncherModel* m, char* buf, size_t size, const char* media) {
  // The first reason that applies is the one shown: content, running job, BIOS build, BIOS check,
  // then disc tracks. A null result makes hover_text show nothing.
  if (m->rom_selected && m->rom_path[0]) {
    if (m->job_running) return "Wait for the current job to finish";
    // Tested before the general BIOS check because it can name the step that helps: preparing the
    // BIOS, or generating with it.
    if (m->bios_needed && m->bios_needs_build)
      return launcher_model_bios_prepare_available(m) ? "Prepare this BIOS first, or switch to OpenBIOS"
                                                      : "Generate & rebuild with this BIOS first, or switch to OpenBIOS";
    if (m->bios_needed && !m->bios_ok) return "BIOS check required";
    // The track layout blocks only games with netplay enabled on a disc profile.
    if (m->netplay_enabled && m->profile && m->profile->disc_platform == 1 && !m->disc_tracks_ok)
      return "Disc mount / track layout not accepted";
    return nullptr;
  }
  // Only this reason uses the caller's buffer, so the buffer must stay alive as long as the
  // returned pointer is used.
  std::snprintf(buf, size, "Select a %s first", media);
  return buf;
}

// True when the window closes (finished, or a job took over).
bool draw_content_step(LauncherModel* m, const LauncherTheme& th) {
  WizardFlags f{};
  f.platform = setup_platform_of(m->platform_label);
  f.disc_prepare = m->disc_prepare || m->disc_prepare_progress;
  // An empty path stands for OpenBIOS, so it never asks for a build.
  f.bios_build = m->bios_needed && m->settings.bios_path[0] && m->bios_needs_build;
  f.confirm = !m->wizard_after_job && f.disc_prepare;
  // Left out after a job on builds with disc hooks, because the generate section is drawn then and
  // offers the rebuild itself.
  f.generate = f.bios_build && !(m->wizard_after_job && f.disc_prepare);
  f.title = or_text(m->title, "this game");
  f.media = or_text(m->media_noun, "ROM");

  // 1-2. Heading, explanation, BIOS.
  draw_intro(m, th, f);
  spacer(10);
  // Without this section the content moves up to number 1.
  if (m->bios_needed) draw_bios_section(m, th, f.platform);
  // 3. Content.
  draw_content_section(m, th, f, m->bios_needed ? 2 : 1);
  // 4. Generate from disc.
  if (!f.confirm && f.disc_prepare && draw_generate_section(m, th, f)) return true;
  // 5.
  messages(m, th);
  // 6. Buttons.
  if (m->toolchain_present) {
    // Back takes effect on the next frame; the rest of this step is still drawn now. Clearing the
    // skip flag offers a pending update again, and clearing both messages keeps this step's
    // results off the build-tools page.
    if (text_button("Back", ImVec2(100, 34))) {
      m->setup_wizard_step = 0;
      m->toolchain_update_skipped = 0;
      m->status_text[0] = 0;
      m->job_message[0] = 0;
    }
    ImGui::SameLine();
  }
  bool closed = false;
  if (f.generate) {
    const char* label = m->setup_present && m->bios_prepare ? or_text(m->bios_prepare_button, "Prepare BIOS")
                                                            : "Generate & rebuild";
    // Null means nothing stands in the way; otherwise the text is the reason, which also serves as
    // the tooltip of the disabled button.
    const char* blocker = launcher_model_setup_bios_regen_blocker(m);
    // The conditions are tested again at the moment of the press, so the job starts only if they
    // still hold after everything drawn earlier in this frame.
    if (button_if(!blocker, label, ImVec2(220, 34)) && m->bios_needed && m->settings.bios_path[0] &&
        m->bios_needs_build && !launcher_model_setup_bios_regen_blocker(m)) {
      // Remembers where the request came from, so the set-up window can be shown again afterwards;
      // draw_bios_confirm_modal acts on the same flag.
      m->return_to_setup = 1;
      lm_bios_kick_generate(m);
      // The window closes only if the kick closed the set-up or a job is now running. Otherwise it
      // stays, and the user can try again or choose OpenBIOS.
      closed = !m->setup_wizard_open || m->job_running;
    }
    if (blocker) hover_text(blocker, true);
    ImGui::SameLine();
    if (text_button("Use OpenBIOS", ImVec2(130, 34))) launcher_model_request_bios_path(m, "");
    hover_text("Play now with the bundled OpenBIOS (no rebuild).", false);
    ImGui::SameLine();
  } else if (m->wizard_after_job) {
    // After a job there is no finish button: the set-up completes by itself on the first frame
    // where nothing is missing. A pending relaunch holds this back, so the finish does not run in
    // the meantime.
    if (launcher_model_can_finish_setup(m) && m->action != int32_t(LauncherAction::relaunch)) {
      launcher_model_finish_setup(m);
      closed = true;
    }
  } else {
    char label[64];
    if (f.confirm && m->bios_needed)
      std::snprintf(label, sizeof label, "Confirm BIOS and %s", f.media);
    else if (f.confirm)
      std::snprintf(label, sizeof label, "Confirm %s", f.media);
    else
      copy_str(label, sizeof label, "Continue to launcher");
    // One result drives both the button and the tooltip. finish_blocked_text supplies only the
    // wording, so a new condition for finishing needs a matching reason there.
    const bool can = launcher_model_can_finish_setup(m);
    if (button_if(can, label, ImVec2(220, 34))) {
      launcher_model_finish_setup(m);
      closed = true;
    }
    if (!can) {
      char buf[128];
      hover_text(finish_blocked_text(m, buf, sizeof buf, f.media), true);
    }
    ImGui::SameLine();
  }
  if (text_button("Quit", ImVec2(100, 34))) m->action = int32_t(LauncherAction::quit);
  return closed;
}

}  // namespace

// The tests run in order and the first match decides: "Super Nintendo" fails the PlayStation and
// Game Boy Advance tests and gives snes. The null check has to come first because contains_nocase
// reads its text at once.
SetupPlatform setup_platform_of(const char* label) {
  if (!label || !label[0]) return SetupPlatform::other;
  if (contains_nocase(label, "PLAYSTATION") || contains_nocase(label, "PSX") || contains_nocase(label, "PS1"))
    return SetupPlatform::psx;
  if (contains_nocase(label, "GAME BOY ADVANCE") || contains_nocase(label, "GBA")) return SetupPlatform::gba;
  if (contains_nocase(label, "SUPER NINTENDO") || contains_nocase(label, "SNES")) return SetupPlatform::snes;
  return SetupPlatform::other;
}

void draw_setup_wizard_modal(LauncherModel* m, const LauncherTheme& th) {
  // 1-3. Only while the set-up is open or a job runs; a job shows its progress.
  if (!((m->setup_present && m->setup_wizard_open) || m->job_running)) return;
  // The poll comes before job_running is read again, because it can end the job: the window then
  // changes back from progress to set-up within the same frame.
  launcher_model_poll_prepare_disc(m);
  if (m->job_running) {
    draw_setup_progress_modal(m, th);
    return;
  }
  // A job may run without the set-up being open, so once it has ended the set-up state needs its
  // own check before the window is drawn.
  if (!m->setup_present || !m->setup_wizard_open) return;
  // 4. The window, reopened every frame while the set-up is open.
  const bool browsing = g_picker.open && g_picker.embedded;
  if (!ImGui::IsPopupOpen(kWizardTitle)) ImGui::OpenPopup(kWizardTitle);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The built-in browser gets 720 px instead of 640. A height of 0 lets the window grow with its
  // content, up to the limit set on the next line.
  ImGui::SetNextWindowSize(ImVec2(browsing ? 720.0f : 640.0f, 0), ImGuiCond_Always);
  // The height stops at 92% of the work area, for example 920 px of 1000, so a long step scrolls
  // instead of running off the screen.
  ImGui::SetNextWindowSizeConstraints(ImVec2(520, 0), ImVec2(FLT_MAX, vp->WorkSize.y * 0.92f));
  if (!ImGui::BeginPopupModal(kWizardTitle, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize))
    return;
  // Wraps at the window's right edge for everything drawn below. It is pushed only after
  // BeginPopupModal succeeded and popped before EndPopup, so the calls stay paired on the early
  // return too.
  ImGui::PushTextWrapPos(0.0f);
  bool closed = false;
  if (browsing) {
    // 5. The built-in browser takes the whole window.
    draw_builtin_rom_picker_contents(m, th, false);
  } else if (m->toolchain_present && m->setup_wizard_step == 0) {
    // 6.
    closed = draw_build_tools_step(m, th);
  } else {
    closed = draw_content_step(m, th);
  }
  ImGui::PopTextWrapPos();
  // 7.
  if (closed) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  // A job started in this frame gets its progress window at once, so no frame passes without a
  // window. This has to follow EndPopup, so that the progress popup opens at the same level as in
  // the branch above and not inside the closing set-up window.
  if (closed && m->job_running) draw_setup_progress_modal(m, th);
}
