// The UI-thread side of the set-up jobs: starting them, moving their progress
// into the model, and what each kind changes in the model when it ends.
#include <cstring>

#include "launcher/mod_provider.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"

namespace {

// A configured text when non-empty, else the built-in one.
const char* text_or(const char* configured, const char* fallback) {
  // The empty test matters as much as the null test: the poll passes job messages as local arrays,
  // which can be empty but are never null.
  return configured && configured[0] ? configured : fallback;
}

// Reopens the wizard on the BIOS and content step when the pending work asked
// to return to it; the return request is spent either way.
void reopen(LauncherModel* model) {
  // Either flag is enough, but only return_to_setup is cleared below. wizard_after_job stays set,
  // so later jobs that end here open the wizard again.
  if (model->return_to_setup || model->wizard_after_job) {
    model->setup_wizard_open = 1;
    model->setup_wizard_step = 1;
  }
  model->return_to_setup = 0;
}

void apply_mod_import(LauncherModel* model, bool ok, const char* message) {
  // Both job texts are cleared and the outcome goes to mod_status instead of status_text, on
  // success as well as on failure.
  model->job_title[0] = 0;
  model->job_message[0] = 0;
  copy_str(model->mod_status, sizeof model->mod_status,
           ok ? "Content imported. Changes apply on PLAY."
              : text_or(message, "Content import failed; previous selection retained."));
}

void apply_toolchain(LauncherModel* model, bool ok, const char* message) {
  model->job_title[0] = 0;
  // Success clears the update flags along with marking the tools installed, then moves the wizard
  // on to step 1. Failure leaves the flags and the step alone, so the user stays where the install
  // was started.
  if (ok) {
    model->toolchain_installed = 1;
    model->toolchain_update_available = 0;
    model->toolchain_update_skipped = 0;
    copy_str(model->job_message, sizeof model->job_message, "Build tools ready — continue with BIOS and disc.");
    model->setup_wizard_step = 1;
    model->status_text[0] = 0;
  } else {
    model->job_message[0] = 0;
    copy_str(model->status_text, sizeof model->status_text, text_or(message, "Toolchain install failed."));
  }
}

void apply_bios(LauncherModel* model, bool ok, const char* message) {
  model->job_title[0] = 0;
  if (ok) {
    // The pending BIOS switch is committed before the status is refreshed, so the refresh runs on
    // the new selection. The failure branch restores the earlier one instead.
    lm_bios_commit_pending(model);
    launcher_model_refresh_bios_status(model);
    model->status_text[0] = 0;
    copy_str(model->job_message, sizeof model->job_message, text_or(model->bios_ready_message, "BIOS ready."));
  } else {
    lm_bios_restore_pending(model);
    model->job_message[0] = 0;
    copy_str(model->status_text, sizeof model->status_text, text_or(message, "BIOS prepare failed."));
  }
  // Runs after success and failure alike, unlike the build and disc handlers, which reopen the
  // wizard only when they fail.
  reopen(model);
}

// Rebuild (1), FMV optimize (3) and FMV timing (4).
void apply_build(LauncherModel* model, int32_t kind, bool ok, const char* result_path, const char* message) {
  // A success without a result path is handled as a failure, because there would be nothing to
  // relaunch. The message may then be empty, and text_or supplies the built-in failure text.
  if (ok && result_path[0]) {
    copy_str(model->relaunch_path, sizeof model->relaunch_path, result_path);
    // The BIOS switch becomes final only now that a build has succeeded, and it is committed
    // before the sidecars are written.
    lm_bios_commit_pending(model);
    model->return_to_setup = 0;
    lm_persist_setup_sidecars(model);
    model->build_done = 1;
    model->status_text[0] = 0;
    const char* done = kind == kPrepRebuild       ? text_or(model->build_complete_message, "Build complete.")
                       : kind == kPrepFmvOptimize ? text_or(model->fmv_optimize_complete_message,
                                                            "FMV optimize complete.")
                                                  : text_or(model->fmv_timing_applied_message, "FMV timing applied.");
    copy_str(model->job_message, sizeof model->job_message, done);
    // With an automatic restart, the configured completion text just stored is replaced by a
    // restarting notice, and the relaunch action is set for whoever reads model->action. Otherwise
    // build_done and relaunch_path are left for a later step.
    if (model->restart_after_build) {
      copy_str(model->job_message, sizeof model->job_message,
               kind == kPrepRebuild       ? "Build complete — restarting…"
               : kind == kPrepFmvOptimize ? "FMV optimize complete — restarting…"
                                          : "FMV timing applied — restarting…");
      model->action = static_cast<int32_t>(LauncherAction::relaunch);
    }
    return;
  }
  // A failed build takes the BIOS selection back to what it was before the switch.
  lm_bios_restore_pending(model);
  model->job_message[0] = 0;
  copy_str(model->status_text, sizeof model->status_text,
           text_or(message, kind == kPrepRebuild       ? "Rebuild failed."
                            : kind == kPrepFmvOptimize ? "FMV optimize failed."
                                                       : "FMV timing apply failed."));
  reopen(model);
}

void apply_disc(LauncherModel* model, bool ok, const char* result_path, const char* message) {
  if (ok && result_path[0]) {
    // The prepared file becomes the selected content first, so the rebuild below reads the new
    // rom_path and not the file the user picked.
    launcher_model_set_rom(model, result_path);
    model->status_text[0] = 0;
    if (model->auto_build_after_disc && model->rebuild) {
      // The rebuild takes over in this same poll; a pending BIOS switch waits
      // for its result.
      char content[sizeof model->rom_path];
      // lm_prep_begin rewrites the model's job texts, so the title is copied aside as well as the
      // content path. Passing the copy back keeps the same title through both jobs.
      copy_str(content, sizeof content, model->rom_path);
      char title[sizeof model->job_title];
      copy_str(title, sizeof title, model->job_title);
      lm_prep_begin(model, kPrepRebuild, content, title, text_or(model->building_message, "Building game…"));
      // Returns with job_running set again and return_to_setup untouched, so a rebuild that fails
      // can still lead back to the wizard.
      return;
    }
    lm_bios_commit_pending(model);
    model->return_to_setup = 0;
    model->build_done = 1;
    copy_str(model->job_message, sizeof model->job_message, text_or(model->disc_ready_message, "Disc ready."));
    return;
  }
  lm_bios_restore_pending(model);
  model->job_message[0] = 0;
  copy_str(model->status_text, sizeof model->status_text, text_or(message, "Disc prepare failed."));
  reopen(model);
}

}  // namespace

bool lm_prep_begin(LauncherModel* model, int32_t kind, const char* input_path, const char* title,
                   const char* message, bool spawn) {
  // Wipes the whole shared job record, so no argument may point into it, and fields special to one
  // kind of job can be filled in only after this call. Callers make sure that no job is running
  // first.
  g_prep_job = PrepJob{};
  g_prep_job.owner = model;
  // -1 means that no fraction is known. The poll copies only values from 0 up, so the model keeps
  // -1 until the job reports real progress.
  g_prep_job.progress = -1.0f;
  g_prep_job.kind = kind;
  copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path, input_path);
  model->job_running = 1;
  model->job_pulse = 0.0f;
  model->job_progress = -1.0f;
  // Cleared so that an error from an earlier job is not shown beside the new one.
  model->status_text[0] = 0;
  copy_str(model->job_title, sizeof model->job_title, title);
  copy_str(model->job_message, sizeof model->job_message, message);
  // Without spawn the result is true at once and the caller has to arrange the start itself, as
  // the mod import does.
  return !spawn || prep_spawn_thread(model) != 0;
}

bool launcher_model_start_mod_import(LauncherModel* model, const char* package_id, const char* feature_id,
                                     const char* resource_id, const char* picked_path) {
  if (!model || model->job_running || !model->mod_provider || !model->mod_provider->prepare_job) return false;
  // A patched copy takes precedence, so the import works on the same content as the patch
  // produced.
  const char* game = model->patched_rom_path[0] ? model->patched_rom_path : model->rom_path;
  if (!game[0]) {
    copy_str(model->mod_status, sizeof model->mod_status, "Select your game image before importing content.");
    return false;
  }
  // Over-long texts are refused, not cut, since a shortened path or id would name something else.
  // The limits leave room for the terminating zero: 511 characters fit the 512-byte game_copy.
  auto fits = [](const char* text, size_t most) { return text && text[0] && std::strlen(text) <= most; };
  if (!fits(package_id, 95) || !fits(feature_id, 95) || !fits(resource_id, 95) || !fits(picked_path, 1023) ||
      std::strlen(game) > 511) {
    copy_str(model->mod_status, sizeof model->mod_status, "The selected resource path is too long or invalid.");
    return false;
  }
  // The content path may be one of the model's own fields: copied aside first.
  char game_copy[512];
  copy_str(game_copy, sizeof game_copy, game);
  // Started without a thread because this call resets the job record, and the resource fields can
  // be filled only afterwards.
  lm_prep_begin(model, kPrepModImport, game_copy, "Importing game content",
                "Checking your files and preparing content...", false);
  copy_str(g_prep_job.resource_path, sizeof g_prep_job.resource_path, picked_path);
  copy_str(g_prep_job.resource_id_a, sizeof g_prep_job.resource_id_a, package_id);
  copy_str(g_prep_job.resource_id_b, sizeof g_prep_job.resource_id_b, feature_id);
  copy_str(g_prep_job.resource_id_c, sizeof g_prep_job.resource_id_c, resource_id);
  // Set last, once the path and all three ids are in place, so that the deferred start finds a
  // complete job.
  g_prep_job.spawn_pending = 1;
  return true;
}

void launcher_model_start_prepare_disc(LauncherModel* model, const char* path) {
  // Either of the two prepare callbacks is enough. Every refusal is silent, so a caller that needs
  // a visible result must check these conditions beforehand.
  if (!model || model->job_running || (!model->disc_prepare_progress && !model->disc_prepare) || !path || !path[0])
    return;
  // The path may be rom_path itself: it is copied aside first.
  char chosen[sizeof model->rom_path];
  copy_str(chosen, sizeof chosen, path);
  // Selecting the same path again is skipped, so preparing the current content does not run the
  // selection a second time.
  if (!model->rom_path[0] || std::strcmp(model->rom_path, chosen) != 0) launcher_model_set_rom(model, chosen);
  lm_persist_setup_sidecars(model);
  lm_prep_begin(model, kPrepDisc, chosen, "", text_or(model->disc_prepare_message, "Preparing disc image…"));
}

void lm_bios_kick_generate(LauncherModel* model) {
  // The remaining steps are tried in order and the first that applies ends the function. Ways out
  // that start no job either restore the pending BIOS switch or return to the wizard's tools step.
  if (!model || model->job_running) return;
  // 2. Nothing to generate with.
  if (!model->setup_present) {
    lm_bios_restore_pending(model);
    model->return_to_setup = 0;
    return;
  }
  // 3. The job's progress modal replaces every dialog that led here.
  model->setup_wizard_open = 0;
  model->bios_confirm_open = 0;
  model->bios_not_ready_popup = 0;
  // 4. The BIOS can be compiled in on its own.
  if (model->bios_prepare && model->settings.bios_path[0]) {
    char bios[sizeof model->settings.bios_path];
    copy_str(bios, sizeof bios, model->settings.bios_path);
    lm_prep_begin(model, kPrepBios, bios, text_or(model->bios_prepare_title, "Prepare this BIOS"),
                  text_or(model->bios_prepare_message, "Compiling your BIOS for this build…"));
    return;
  }
  // 5. Building needs the tools first.
  if (model->toolchain_present) {
    // Asks again, since the tools may have been installed since the last check. The answer can
    // only set the flag, never clear it.
    if (model->toolchain_ready && model->toolchain_ready()) model->toolchain_installed = 1;
    if (!model->toolchain_installed) {
      // Inside a set-up run the wizard opens on step 0, the tools, and the BIOS switch stays
      // pending for when they are ready. Outside one there is nowhere to continue, so the switch
      // is taken back.
      if (model->return_to_setup || model->wizard_after_job) {
        model->setup_wizard_open = 1;
        model->setup_wizard_step = 0;
        model->return_to_setup = 0;
      } else {
        lm_bios_restore_pending(model);
      }
      return;
    }
  }
  // 6. Prepare the selected content; the rebuild follows.
  if (model->rom_selected && model->rom_path[0] && (model->disc_prepare_progress || model->disc_prepare)) {
    lm_persist_setup_sidecars(model);
    char content[sizeof model->rom_path];
    copy_str(content, sizeof content, model->rom_path);
    launcher_model_start_prepare_disc(model, content);
    return;
  }
  // 7. Nothing can generate: back to the BIOS and content step.
  lm_bios_restore_pending(model);
  model->setup_wizard_open = 1;
  model->setup_wizard_step = 1;
  model->return_to_setup = 0;
}

void launcher_model_poll_prepare_disc(LauncherModel* model) {
  if (!model || !model->job_running) return;
  // Advances per poll, not by time: from 0 it takes about 50 calls to pass 1 and start over.
  model->job_pulse += 0.02f;
  if (model->job_pulse > 1.0f) model->job_pulse = 0.0f;
  pthread_mutex_lock(&g_prep_lock);
  // The job record is shared, so a model that does not own the current job must leave its progress
  // and result alone.
  if (g_prep_job.owner != model) {
    pthread_mutex_unlock(&g_prep_lock);
    return;
  }
  // Progress is taken over before the done test, so a last update that arrives together with the
  // result is not lost. An empty text keeps the message already shown.
  if (g_prep_job.progress_dirty) {
    if (g_prep_job.progress >= 0.0f) model->job_progress = g_prep_job.progress;
    if (g_prep_job.progress_text[0])
      copy_str(model->job_message, sizeof model->job_message, g_prep_job.progress_text);
    g_prep_job.progress_dirty = 0;
  }
  if (!g_prep_job.done) {
    pthread_mutex_unlock(&g_prep_lock);
    return;
  }
  const bool ok = g_prep_job.ok != 0;
  const int32_t kind = g_prep_job.kind;
  char result_path[512];
  char message[256];
  // The result is copied out under the lock because a handler may start the next job, which resets
  // the record. Clearing the owner marks this result as taken.
  copy_str(result_path, sizeof result_path, g_prep_job.result_path);
  copy_str(message, sizeof message, g_prep_job.message);
  g_prep_job.owner = nullptr;
  pthread_mutex_unlock(&g_prep_lock);

  // Must come before the handlers: apply_disc can start a rebuild that sets job_running again, and
  // clearing it afterwards would stop the poll from ever collecting that job.
  model->job_running = 0;
  model->job_progress = -1.0f;
  switch (kind) {
    case kPrepModImport:
      apply_mod_import(model, ok, message);
      break;
    case kPrepToolchain:
      apply_toolchain(model, ok, message);
      break;
    case kPrepBios:
      apply_bios(model, ok, message);
      break;
    case kPrepRebuild:
    case kPrepFmvOptimize:
    case kPrepFmvTiming:
      apply_build(model, kind, ok, result_path, message);
      break;
    // Disc preparation has no case of its own and is handled here.
    default:
      apply_disc(model, ok, result_path, message);
      break;
  }
}
