/*
 * Decides whether a console's set-up is complete, keeps the BIOS choice in step with its check
 * result, and saves the choices. A chosen path is made canonical, judged by the host's checker,
 * and then stored, refused, or held as a switch that a later commit or restore settles. The state
 * lives in the LauncherModel passed in, so order matters: the path is written first, the status is
 * recomputed from it, and the sidecars are saved last. The finish and generate rules only read
 * that state and test whether the disc files open.
 */
#include "launcher/shell/setup_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/shell/content_select.h"

namespace {

bool empty(const char* text) { return !text || !text[0]; }

constexpr const char* kOpenBiosText = "Using OpenBIOS.";
constexpr const char* kBiosPathTooLong = "That BIOS path is too long (over 511 characters).";

bool disc_console(const LauncherModel* model) { return model->profile && model->profile->disc_platform == 1; }

// Bounds every walk over the set to 0..8: a count of 10 gives 8 and -1 gives 0. The array of 8
// pointers in lm_persist_setup_sidecars relies on this cap.
int set_disc_count(const LauncherModel* model) {
  if (model->disc_count <= 0) return 0;
  return model->disc_count < 8 ? model->disc_count : 8;
}

// The path a disc of the set is played from: the located one, else the
// entry's default; null when there is neither.
const char* effective_disc_path(const LauncherModel* model, int i) {
  if (model->disc_paths[i][0]) return model->disc_paths[i];
  if (model->disc_list && !empty(model->disc_list[i].default_path)) return model->disc_list[i].default_path;
  return nullptr;
}

// The canonical form of `path` when the file exists, else the text itself.
// False when either does not fit a 512-byte path field: a cut path would
// name another file.
bool canonical_bios_path(const char* path, char out[512]) {
  // An empty or null path succeeds with an empty result, which the callers take as the choice of
  // no BIOS file.
  out[0] = 0;
  if (empty(path)) return true;
  // With a null buffer realpath allocates the result, so it is released below on both outcomes;
  // free accepts the null left by a file that does not exist.
  char* resolved = realpath(path, nullptr);
  const char* chosen = resolved ? resolved : path;
  // 511 characters plus the terminator fill the 512-byte field exactly. The length tested is that
  // of the resolved form, so a short link to a long path is refused too.
  const bool fits = std::strlen(chosen) <= 511;
  if (fits) copy_str(out, 512, chosen);
  std::free(resolved);
  return fits;
}

// Runs the configured checker on `bios_path`; false when there is none.
// `ran` is the checker's answer.
bool run_checker(const LauncherModel* model, const char* bios_path, BiosCheckResult* result, int* ran) {
  *result = BiosCheckResult{};
  if (model->bios_check_ex) {
    *ran = model->bios_check_ex(model->bios_user_data, bios_path, model->rom_selected ? model->rom_path : "", result);
  } else if (model->bios_check) {
    *ran = model->bios_check(bios_path, result);
  } else {
    return false;
  }
  // The checker fills this buffer itself, so the last byte is forced to zero before the text is
  // read as a string.
  result->message[sizeof result->message - 1] = 0;
  return true;
}

// Wipes the previous path as well, so a caller that wants to go back must copy it out first.
void clear_switch(LauncherModel* model) {
  model->proposed_bios_path[0] = 0;
  model->bios_switch_pending = 0;
  model->previous_bios_path[0] = 0;
}

// Writes `value` as one line into the three sidecar folders, or removes it.
void write_everywhere(const LauncherModel* model, const char* name, const char* value) {
  lm_write_sidecar_in_dir(nullptr, name, value);
  char dir[1024];
  if (lm_running_exe_dir(dir)) lm_write_sidecar_in_dir(dir, name, value);
  if (model->relaunch_path[0]) {
    const char* slash = std::strrchr(model->relaunch_path, '/');
    const char* backslash = std::strrchr(model->relaunch_path, '\\');
    // Takes whichever separator comes later, so "a/b\c" is cut after "b"; null when the path has
    // no separator.
    const char* last = !slash ? backslash : !backslash ? slash : (slash > backslash ? slash : backslash);
    if (last) {
      const size_t n = size_t(last - model->relaunch_path);
      // A length of 0 means the file sits directly under the root, as in "/game", and nothing is
      // written for it. The upper bound leaves one byte for the terminator.
      if (n >= 1 && n <= 1023) {
        char relaunch_dir[1024];
        std::memcpy(relaunch_dir, model->relaunch_path, n);
        relaunch_dir[n] = 0;
        lm_write_sidecar_in_dir(relaunch_dir, name, value);
      }
    }
  }
}

}  // namespace

void launcher_model_refresh_bios_status(LauncherModel* model) {
  if (!model) return;
  // 1. Nothing of the previous check survives.
  model->bios_fixed = model->bios_rejected = model->bios_ok = 0;
  model->bios_warning = model->bios_needs_build = 0;
  model->bios_status_text[0] = 0;
  // 2. No BIOS needed: usable, no text.
  if (!model->bios_needed) {
    model->bios_ok = 1;
    return;
  }
  const char* path = model->settings.bios_path;
  BiosCheckResult result;
  int ran = 0;
  // 3. Without a checker the file only has to open.
  if (!run_checker(model, path, &result, &ran)) {
    // Without a checker, an empty path counts as usable, while a named file must open; a file that
    // does not open leaves bios_ok at 0.
    if (path[0]) {
      if (lm_path_readable(path))
        model->bios_ok = 1;
      else
        copy_str(model->bios_status_text, sizeof model->bios_status_text, "BIOS file not found.");
    } else {
      model->bios_ok = 1;
      copy_str(model->bios_status_text, sizeof model->bios_status_text, kOpenBiosText);
    }
    return;
  }
  // 4. The check did not run.
  if (!ran) {
    // All flags are still 0 here from step 1, so a check that could not run leaves the BIOS not ok
    // and blocks finishing.
    copy_str(model->bios_status_text, sizeof model->bios_status_text, "BIOS verification failed.");
    return;
  }
  // 5, 6. The checker's verdict; OpenBIOS never needs building.
  model->bios_fixed = result.fixed != 0;
  // A fixed BIOS counts as ok even when the checker does not call it usable.
  model->bios_ok = (result.usable || result.fixed) != 0;
  model->bios_warning = result.warning != 0;
  model->bios_needs_build = path[0] && result.needs_build != 0;
  copy_str(model->bios_status_text, sizeof model->bios_status_text, result.message);
  // The default text appears only when the checker accepted the empty path without a message and
  // the model has no BIOS name of its own.
  if (!path[0] && !result.message[0] && model->bios_ok && !model->bios_name)
    copy_str(model->bios_status_text, sizeof model->bios_status_text, kOpenBiosText);
}

void launcher_model_set_bios_path(LauncherModel* model, const char* path) {
  if (!model) return;
  // The path is copied into a local before the model changes, so `path` may point into the model
  // itself, even at proposed_bios_path, which clear_switch empties.
  char stored[512];
  if (!canonical_bios_path(path, stored)) {
    copy_str(model->bios_status_text, sizeof model->bios_status_text, kBiosPathTooLong);
    return;
  }
  copy_str(model->settings.bios_path, sizeof model->settings.bios_path, stored);
  clear_switch(model);
  launcher_model_refresh_bios_status(model);
  lm_persist_setup_sidecars(model);
}

void launcher_model_request_bios_path(LauncherModel* model, const char* path) {
  if (!model) return;
  // 1, 2. The candidate; the current BIOS again changes nothing.
  char candidate[512];
  if (!canonical_bios_path(path, candidate)) {
    model->bios_rejected = 1;
    copy_str(model->bios_status_text, sizeof model->bios_status_text, kBiosPathTooLong);
    return;
  }
  // Both sides are compared in stored form, so another spelling of the current file, such as one
  // with "..", also counts as the same choice.
  if (std::strcmp(candidate, model->settings.bios_path) == 0) return;
  // 3, 4. Without a checker the choice is taken as it is.
  BiosCheckResult result;
  int ran = 0;
  if (!run_checker(model, candidate, &result, &ran)) {
    launcher_model_set_bios_path(model, candidate);
    return;
  }
  if (!ran) {
    // A failed check is turned into a verdict: a named file is marked as needing a build and goes
    // on to step 8 with this message, while an empty path is still accepted in step 5.
    result = BiosCheckResult{};
    copy_str(result.message, sizeof result.message, "BIOS verification failed.");
    result.needs_build = candidate[0] ? 1 : 0;
  }
  // 5, 6. OpenBIOS, or a file this program can use as it is.
  if (!candidate[0] || (result.usable && !result.needs_build)) {
    launcher_model_set_bios_path(model, candidate);
    return;
  }
  // 7. Not a BIOS at all.
  if (!result.needs_build) {
    // The refused path is not stored; settings.bios_path and the flags of the last check, apart
    // from bios_rejected, stay as they were.
    copy_str(model->bios_status_text, sizeof model->bios_status_text,
             result.message[0] ? result.message : "That file is not a usable BIOS.");
    model->bios_rejected = 1;
    return;
  }
  // 8. A retail BIOS that must be built in first.
  copy_str(model->proposed_bios_path, sizeof model->proposed_bios_path, candidate);
  copy_str(model->bios_status_text, sizeof model->bios_status_text,
           result.message[0] ? result.message
                             : "This retail BIOS is not compiled into the current build. Generate & rebuild to add "
                               "it (or Use OpenBIOS).");
  // With the wizard closed the current BIOS stays active: only the proposed path and the text are
  // set, and the confirmation request is raised.
  if (!model->setup_wizard_open) {
    model->bios_confirm_open = 1;
    return;
  }
  // Remembered only for the first switch in a row. Going from A to B and then to C keeps A as the
  // previous path, so a restore returns to A and not to the unsettled B.
  if (!model->bios_switch_pending)
    copy_str(model->previous_bios_path, sizeof model->previous_bios_path, model->settings.bios_path);
  copy_str(model->settings.bios_path, sizeof model->settings.bios_path, candidate);
  model->bios_switch_pending = 1;
  // The refresh clears bios_status_text, so the message is kept aside and put back only if the new
  // check left no text. The sidecars are not written here; commit or restore does that.
  char remembered[sizeof model->bios_status_text];
  copy_str(remembered, sizeof remembered, model->bios_status_text);
  launcher_model_refresh_bios_status(model);
  if (!model->bios_status_text[0])
    copy_str(model->bios_status_text, sizeof model->bios_status_text, remembered);
}

void lm_bios_restore_pending(LauncherModel* model) {
  if (!model || !model->bios_switch_pending) return;
  // Must come before clear_switch, which empties previous_bios_path. The check then runs on the
  // restored path, so its flags no longer describe the abandoned one.
  copy_str(model->settings.bios_path, sizeof model->settings.bios_path, model->previous_bios_path);
  clear_switch(model);
  launcher_model_refresh_bios_status(model);
  lm_persist_setup_sidecars(model);
}

void lm_bios_commit_pending(LauncherModel* model) {
  if (!model || !model->bios_switch_pending) return;
  // bios_path already holds the new file, so committing only drops the way back and saves.
  clear_switch(model);
  lm_persist_setup_sidecars(model);
}

bool launcher_model_can_finish_setup(const LauncherModel* model) {
  if (!model || model->job_running) return false;
  if (!model->rom_selected || !model->rom_path[0]) return false;
  if (model->bios_needed && !model->bios_ok) return false;
  // Compares against the capped count: a set of 10 needs 8 readable discs. Without a disc list the
  // ready count is 0, so a set of several discs cannot pass.
  if (model->disc_count > 1 && launcher_model_discs_ready_count(model) < set_disc_count(model)) return false;
  if (model->wizard_after_job && !model->build_done) return false;
  if (disc_console(model)) {
    // Only verdicts 1 and 2 let a disc console finish; netplay also asks for disc_tracks_ok.
    if (model->disc_verdict != 1 && model->disc_verdict != 2) return false;
    if (model->netplay_enabled && !model->disc_tracks_ok) return false;
  }
  return true;
}

void launcher_model_finish_setup(LauncherModel* model) {
  if (!launcher_model_can_finish_setup(model)) return;
  // Saved while the wizard is still marked open; a null model never gets here because the
  // readiness rule refuses it.
  lm_persist_setup_sidecars(model);
  model->setup_wizard_open = 0;
  model->job_message[0] = 0;
  model->status_text[0] = 0;
}

const char* launcher_model_setup_bios_regen_blocker(const LauncherModel* model) {
  // Null here means there is nothing to build, not that a build was found possible; callers that
  // need the difference must look at bios_needs_build.
  if (!model || !model->setup_present || !model->bios_needed || !model->settings.bios_path[0] ||
      !model->bios_needs_build)
    return nullptr;
  if (model->job_running) return "Wait for the current job to finish";
  // A host with its own BIOS preparation needs no disc, so the disc conditions below are skipped.
  if (model->bios_prepare) return nullptr;
  if (!model->disc_prepare_progress && !model->disc_prepare) return "Generate is unavailable (project/SDK not found)";
  if (!model->rom_selected || !model->rom_path[0] || std::strcmp(model->rom_size_text, "--") == 0)
    return "Select a disc image first";
  if (model->disc_count > 1 && launcher_model_discs_ready_count(model) < set_disc_count(model))
    return "Locate every disc of the set first";
  // Blocks on verdicts 0 and 3 only, whereas finishing the set-up demands 1 or 2.
  if (disc_console(model) && (model->disc_verdict == 0 || model->disc_verdict == 3)) return "Disc image not accepted";
  return nullptr;
}

bool launcher_model_bios_prepare_available(const LauncherModel* model) {
  return model && model->setup_present && model->bios_prepare;
}

int32_t launcher_model_discs_ready_count(const LauncherModel* model) {
  if (!model || !model->disc_list) return 0;
  int32_t ready = 0;
  for (int i = 0; i < set_disc_count(model); ++i) {
    const char* path = effective_disc_path(model, i);
    if (path && lm_path_readable(path)) ++ready;
  }
  return ready;
}

void lm_setup_disc_text(const LauncherModel* model, char out[4160]) {
  const char* rom = model->rom_path[0] ? model->rom_path : "";
  // The content path is written first, so each early return below leaves a complete answer in
  // `out`.
  copy_str(out, 4160, rom);
  const int count = set_disc_count(model);
  if (count <= 1) return;
  char joined[4160] = {};
  size_t length = 0;
  bool any_located = false;
  for (int i = 0; i < count; ++i) {
    const char* path = model->disc_list ? effective_disc_path(model, i) : nullptr;
    if (!path) path = "";
    const size_t n = std::strlen(path);
    // Reserves room for the newline and the terminator: a first path of 4157 characters passes (0
    // + 4157 + 2 = 4159), one of 4158 does not.
    if (length + n + 2 > 4159) return;  // the list is abandoned: the content path stands
    // A disc without a path still gets its line, left empty, so line i keeps standing for disc i.
    if (i > 0) joined[length++] = '\n';
    std::memcpy(joined + length, path, n);
    length += n;
    joined[length] = 0;
    if (path[0] && lm_path_readable(path)) any_located = true;
  }
  // The list replaces the content path only if at least one of its discs opens.
  if (any_located) copy_str(out, 4160, joined);
}

void lm_persist_setup_sidecars(LauncherModel* model) {
  if (!model) return;
  const char* rom = model->rom_path[0] ? model->rom_path : "";
  // A BIOS path left over in the settings is saved as empty when the console needs no BIOS, which
  // removes its sidecar.
  const char* bios = model->bios_needed && model->settings.bios_path[0] ? model->settings.bios_path : "";
  char disc[4160];
  lm_setup_disc_text(model, disc);
  // This flag skips only the files; the host's callbacks below still run.
  if (!model->host_persists_setup) {
    write_everywhere(model, "rom.cfg", rom);
    write_everywhere(model, "disc.cfg", disc);
    write_everywhere(model, "bios.cfg", bios);
  }
  const int count = set_disc_count(model);
  if (model->disc_count > 1 && model->persist_discs) {
    // The array lives on the stack, so the host must copy the pointers if it needs them after the
    // call. Discs without a path are passed as "", never null.
    const char* paths[8];
    for (int i = 0; i < count; ++i) {
      const char* path = model->disc_list ? effective_disc_path(model, i) : nullptr;
      paths[i] = path ? path : "";
    }
    // Replaces persist_setup for a set of several discs; only one of the two callbacks runs, and
    // this one does not receive the content path.
    model->persist_discs(model->persist_user_data, paths, count, bios);
  } else if (model->persist_setup) {
    model->persist_setup(model->persist_user_data, rom, bios);
  }
}
